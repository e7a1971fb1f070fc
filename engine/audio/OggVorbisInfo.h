#pragma once
// What the headers of an Ogg Vorbis file say about its sound, read without decoding it: the silent
// device needs only a sound's length, and reading the pages is all it takes. The length is the last
// page's granule position (the stream's sample count) over the sample rate.

#include <cstdint>
#include <optional>
#include <string_view>

namespace eng {

struct OggVorbisInfo {
    int sampleRate = 0;
    int channels = 0;
    uint64_t samples = 0;  // per channel
    double seconds() const { return sampleRate > 0 ? double(samples) / sampleRate : 0.0; }
};

// True when `bytes` start like an Ogg stream (so the file is Ogg rather than WAV).
bool looksLikeOgg(std::string_view bytes);

// The stream's rate, channels and length; nullopt when the pages are cut short or spoiled, or the first
// packet is not Vorbis's identification header.
std::optional<OggVorbisInfo> readOggVorbisInfo(std::string_view bytes);

}  // namespace eng
