/*
 * Reads a sound file and, unless it is Ogg, walks its RIFF chunks to see that each declared length
 * fits the bytes there are. Only chunk ids and lengths are looked at, not the format's values or
 * the samples.
 */
#include "engine/audio/WaveCheck.h"

#include <cstdint>
#include <stdexcept>

#include "engine/audio/OggVorbisInfo.h"
#include "engine/platform/DataDirectory.h"

namespace eng {

namespace {

uint32_t littleEndian32(std::string_view bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

}  // namespace

std::optional<std::string> WaveCheck::fault(std::string_view bytes) {
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
        return std::string("it is not a WAV file");
    // The RIFF size leaves out the first 8 bytes, so a 44-byte file may declare at most 36.
    if (littleEndian32(bytes, 4) > bytes.size() - 8)
        return std::string("its RIFF size runs past the end of the file");
    bool format = false, data = false;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        std::string_view id = bytes.substr(at, 4);
        uint64_t length = littleEndian32(bytes, at + 4);
        if (length > bytes.size() - at - 8)
            return "its " + std::string(id) + " chunk runs past the end of the file";
        format = format || id == "fmt ";
        data = data || id == "data";
        // A 5-byte chunk at 12 puts the next at 12 + 8 + 5 + 1 = 26.
        at += 8 + length + (length & 1);  // chunks are padded to an even length
    }
    if (!format || !data)
        return std::string("it has no format or no data chunk");
    return std::nullopt;
}

std::string WaveCheck::readSound(const std::string& file) {
    std::optional<std::string> read = DataDirectory::readAllText(file);
    if (!read)
        throw std::runtime_error("cannot open " + file);
    std::string bytes = std::move(*read);
    // Ogg returns before fault(), which would refuse it for lacking the RIFF mark.
    if (looksLikeOgg(bytes))
        return bytes;
    if (std::optional<std::string> why = fault(bytes))
        throw std::runtime_error(file + " is spoiled: " + *why);
    return bytes;
}

}  // namespace eng
