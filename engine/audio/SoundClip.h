#pragma once
// A sound loaded by an audio device: what a sound source plays. Each device keeps its own samples in a
// subclass; the silent device keeps only the length and the peak.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace eng {

class SoundClip {
  public:
    // `peak`: the largest sample's size, 1 for full scale; what the mix budgets for the clip.
    SoundClip(std::string path, float seconds, float peak = 1.0f)
        : path_(std::move(path)), seconds_(seconds), peak_(peak) {}
    virtual ~SoundClip() = default;
    SoundClip(const SoundClip&) = delete;
    SoundClip& operator=(const SoundClip&) = delete;

    const std::string& path() const { return path_; }
    float seconds() const { return seconds_; }
    float peak() const { return peak_; }

  private:
    std::string path_;
    float seconds_;
    float peak_;
};

// The largest sample of signed 16-bit samples, as a share of full scale.
inline float peakOf16BitSamples(const unsigned char* bytes, size_t length) {
    int largest = 0;
    for (size_t i = 0; i + 1 < length; i += 2) {
        int sample = static_cast<int16_t>(static_cast<uint16_t>(bytes[i] | (bytes[i + 1] << 8)));
        largest = std::max(largest, sample < 0 ? -sample : sample);
    }
    return static_cast<float>(largest) / 32768.0f;
}

}  // namespace eng
