#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/audio/WaveCheck.h"

namespace eng {
namespace {

void put32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// A mono 16-bit WAV of two samples: RIFF header, a 16-byte format chunk, a 4-byte data chunk.
std::string smallWave() {
    std::string bytes = "RIFF____WAVEfmt ____" + std::string(16, '\0') + "data____" + std::string(4, '\0');
    put32(bytes, 4, static_cast<uint32_t>(bytes.size() - 8));
    put32(bytes, 16, 16);
    put32(bytes, 40, 4);
    return bytes;
}

// SDL sets aside what a chunk's size says before it reads a byte of it.
TEST(WaveCheck, RefusesChunksThatRunPastTheFile) {
    EXPECT_EQ(WaveCheck::fault(smallWave()), std::nullopt);
    struct Case {
        const char* what;
        std::string bytes;
        const char* fault;
    };
    std::string hugeData = smallWave();
    put32(hugeData, 40, 0xfffffff0u);
    std::string hugeRiff = smallWave();
    put32(hugeRiff, 4, 0x7fffffffu);
    std::string noData = smallWave().substr(0, 36);
    put32(noData, 4, 28);
    const Case cases[] = {
        {"a data chunk of gigabytes", hugeData, "data chunk runs past"},
        {"a RIFF size beyond the file", hugeRiff, "RIFF size"},
        {"no data chunk", noData, "no format or no data"},
        {"not RIFF at all", std::string(64, 'Z'), "not a WAV file"},
        {"cut inside the header", smallWave().substr(0, 10), "not a WAV file"},
    };
    for (const Case& c : cases) {
        std::optional<std::string> fault = WaveCheck::fault(c.bytes);
        ASSERT_TRUE(fault) << c.what;
        EXPECT_NE(fault->find(c.fault), std::string::npos) << c.what << ": " << *fault;
    }
}

}  // namespace
}  // namespace eng
