/*
 * Checks an Ogg Vorbis header reader against a real sound from the content directory and against
 * damaged inputs. The first test pins the rate, channel count and length read from an intact file.
 * The second derives most of its bad inputs from the same file, so that each one differs from a
 * good stream in one respect, and expects an empty result for each.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/audio/OggVorbisInfo.h"

namespace eng {
namespace {

// A file that cannot be opened yields an empty string, so the first test stops at its looksLikeOgg
// assertion.
std::string contentFile(const std::string& name) {
    std::ifstream in(std::string(COREBREAKER_CONTENT_DIR) + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(OggVorbisInfo, ReadsRateChannelsAndLengthFromThePages) {
    const std::string coin = contentFile("sounds/coin.ogg");
    ASSERT_TRUE(looksLikeOgg(coin));
    auto info = readOggVorbisInfo(coin);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->sampleRate, 22050);
    EXPECT_EQ(info->channels, 1);
    // make_sounds makes the coin 0.4 s long.
    EXPECT_EQ(info->samples, 8820u);
    // The length follows from the two numbers above: 8820 / 22050 = 0.4.
    EXPECT_DOUBLE_EQ(info->seconds(), 0.4);
}

TEST(OggVorbisInfo, RefusesSpoiledStreams) {
    const std::string coin = contentFile("sounds/coin.ogg");
    std::string notVorbis = coin;
    notVorbis[28 + 1] = 'V';  // the identification header's "vorbis" (after 27 header bytes and 1 segment)
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"the capture pattern alone", "OggS"},
        {"cut inside the last page", coin.substr(0, coin.size() - 10)},
        {"cut inside the second page", coin.substr(0, 100)},
        {"a WAV file", "RIFF\x24\x00\x00\x00WAVEfmt "},
        {"another codec in the first packet", notVorbis},
        {"garbage after the last page", coin + "junk"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(readOggVorbisInfo(c.bytes).has_value()) << c.what;
}

}  // namespace
}  // namespace eng
