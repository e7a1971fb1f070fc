/*
 * Walks an Ogg stream page by page, jumping from header to header by the sizes in each segment
 * table, without decoding sound. The first page has to carry Vorbis's identification header, which
 * gives the channels, the rate and the serial number to follow. Later pages of that serial only
 * overwrite the sample count, so the last one decides the length.
 */
#include "engine/audio/OggVorbisInfo.h"

namespace eng {

namespace {

constexpr size_t kPageHeader = 27;  // up to the segment count
constexpr std::string_view kCapture = "OggS";

// Lowest byte first: 44 AC 00 00 (hex) gives 0xAC44, or 44100. The caller makes sure `at + count`
// lies inside `bytes`.
uint64_t littleEndian(std::string_view bytes, size_t at, size_t count) {
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i)
        value |= uint64_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

}  // namespace

bool looksLikeOgg(std::string_view bytes) {
    return bytes.substr(0, kCapture.size()) == kCapture;
}

std::optional<OggVorbisInfo> readOggVorbisInfo(std::string_view bytes) {
    OggVorbisInfo info;
    bool first = true;
    uint64_t serial = 0;
    size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < kPageHeader || bytes.substr(at, kCapture.size()) != kCapture)
            return std::nullopt;
        const size_t segments = static_cast<unsigned char>(bytes[at + 26]);
        if (bytes.size() - at - kPageHeader < segments)
            return std::nullopt;
        // The body's length is the sum of the segment table: entries 255, 255 and 10 make 520
        // bytes.
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += static_cast<unsigned char>(bytes[at + kPageHeader + i]);
        const size_t bodyAt = at + kPageHeader + segments;
        if (bytes.size() - bodyAt < body)
            return std::nullopt;
        const uint64_t pageSerial = littleEndian(bytes, at + 14, 4);
        if (first) {
            // Vorbis's identification header: packet type 1, "vorbis", version, channels, rate.
            std::string_view packet = bytes.substr(bodyAt, body);
            if (packet.size() < 16 || packet[0] != 1 || packet.substr(1, 6) != "vorbis")
                return std::nullopt;
            info.channels = static_cast<unsigned char>(packet[11]);
            info.sampleRate = static_cast<int>(littleEndian(packet, 12, 4));
            serial = pageSerial;
            first = false;
        } else if (pageSerial == serial) {
            const uint64_t granule = littleEndian(bytes, at + 6, 8);
            // All ones: no packet ends on this page.
            if (granule != ~uint64_t(0))
                info.samples = granule;
        }
        at = bodyAt + body;
    }
    // Empty input skips the loop and leaves `first` true, so it ends here too.
    if (first || info.channels == 0 || info.sampleRate <= 0)
        return std::nullopt;
    return info;
}

}  // namespace eng
