// Synthesises the game's sounds into Ogg Vorbis files (mono, 22050 Hz): short, soft, toy-like effects
// and a seamless music loop. Run it after changing a sound and commit the files it writes. Vorbis keeps
// the download small (a tenth of the samples' size); SDL_mixer decodes it natively and in the browser.
//
//   make_sounds [OUTPUT_DIR]      (default: the content folder's sounds/)

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <vorbis/vorbisenc.h>

namespace {

constexpr int kRate = 22050;
constexpr float kPi = 3.14159265359f;
constexpr float kTau = 2.0f * kPi;

using Samples = std::vector<float>;

int samplesFor(float seconds) {
    return static_cast<int>(std::lround(seconds * kRate));
}

// A small deterministic noise source, so that the files come out the same on every run.
class Noise {
  public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 1u) {}
    float next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_) / 2147483648.0f - 1.0f;
    }

  private:
    uint32_t state_;
};

// One-pole low-pass: cheap, gentle, enough to turn white noise into rumble or hiss.
class LowPass {
  public:
    explicit LowPass(float cutoff) { setCutoff(cutoff); }
    void setCutoff(float cutoff) { a_ = 1.0f - std::exp(-kTau * cutoff / kRate); }
    float operator()(float x) { return y_ += a_ * (x - y_); }

  private:
    float a_ = 1.0f;
    float y_ = 0.0f;
};

// A plucked or struck note: a fast attack, then an exponential decay.
float strike(float t, float attack, float decay) {
    if (t < 0.0f)
        return 0.0f;
    float rise = attack > 0.0f ? std::min(t / attack, 1.0f) : 1.0f;
    return rise * std::exp(-t / decay);
}

// A held note: rises, holds, then fades out; zero at both ends so notes never click.
float swell(float t, float length, float attack, float release) {
    if (t < 0.0f || t > length)
        return 0.0f;
    float rise = std::min(t / attack, 1.0f);
    float fall = std::min((length - t) / release, 1.0f);
    return std::sin(0.5f * kPi * std::min(rise, fall));  // sine-shaped edges: softer than linear
}

float noteFrequency(int semitonesFromA4) {
    return 440.0f * std::pow(2.0f, semitonesFromA4 / 12.0f);
}

// A mellow, wooden timbre: the fundamental with a little of the octave and the twelfth.
float marimba(float phase) {
    return std::sin(phase) + 0.25f * std::sin(2.0f * phase) + 0.08f * std::sin(3.0f * phase);
}

// Adds a struck note at `start`; with `wrap` the tail that runs past the end continues at the beginning,
// which is what makes a loop seamless.
void addStruck(Samples& out, float start, float frequency, float amplitude, float decay,
               const std::function<float(float)>& wave = marimba, bool wrap = false) {
    const int first = samplesFor(start);
    const int count = samplesFor(decay * 7.0f);
    const int size = static_cast<int>(out.size());
    for (int i = 0; i < count; ++i) {
        int index = first + i;
        if (wrap)
            index %= size;
        else if (index >= size)
            break;
        float t = static_cast<float>(i) / kRate;
        out[static_cast<size_t>(index)] += amplitude * strike(t, 0.004f, decay) * wave(kTau * frequency * t);
    }
}

void normalise(Samples& samples, float peak) {
    float loudest = 0.0f;
    for (float s : samples)
        loudest = std::max(loudest, std::abs(s));
    if (loudest <= 0.0f)
        return;
    for (float& s : samples)
        s *= peak / loudest;
}

// Fades the last few milliseconds, so a one-shot ends on silence even if a tail was cut.
void fadeOut(Samples& samples, float seconds = 0.01f) {
    const int count = std::min<int>(samplesFor(seconds), static_cast<int>(samples.size()));
    for (int i = 0; i < count; ++i)
        samples[samples.size() - 1 - static_cast<size_t>(i)] *= static_cast<float>(i) / count;
}

Samples pickaxeHit() {
    Samples out(static_cast<size_t>(samplesFor(0.18f)), 0.0f);
    Noise noise(11);
    LowPass dull(2500.0f);
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        float ring = 0.5f * std::sin(kTau * 1760.0f * t) * strike(t, 0.001f, 0.035f) +
                     0.25f * std::sin(kTau * 2637.0f * t) * strike(t, 0.001f, 0.022f);
        float thud = 0.8f * std::sin(kTau * (180.0f - 300.0f * t) * t) * strike(t, 0.002f, 0.03f);
        float chip = 0.6f * dull(noise.next()) * strike(t, 0.0005f, 0.012f);
        out[i] = ring + thud + chip;
    }
    normalise(out, 0.7f);
    fadeOut(out);
    return out;
}

Samples blockBreak() {
    Samples out(static_cast<size_t>(samplesFor(0.45f)), 0.0f);
    Noise noise(23);
    // A hollow pop that drops in pitch...
    float phase = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        phase += kTau * (420.0f * std::exp(-t * 9.0f) + 90.0f) / kRate;
        out[i] += 0.7f * std::sin(phase) * strike(t, 0.002f, 0.08f);
    }
    // ...and pebbles rattling after it.
    const float grains[] = {0.0f, 0.03f, 0.07f, 0.1f, 0.15f, 0.19f, 0.24f, 0.3f};
    for (size_t g = 0; g < std::size(grains); ++g) {
        LowPass tone(1200.0f + 500.0f * static_cast<float>(g % 3));
        const int first = samplesFor(grains[g]);
        const float level = 0.6f * std::exp(-grains[g] * 5.0f);
        for (int i = 0; i < samplesFor(0.06f) && first + i < static_cast<int>(out.size()); ++i) {
            float t = static_cast<float>(i) / kRate;
            out[static_cast<size_t>(first + i)] +=
                level * tone(noise.next()) * strike(t, 0.001f, 0.015f) * 3.0f;
        }
    }
    normalise(out, 0.7f);
    fadeOut(out);
    return out;
}

Samples coin() {
    Samples out(static_cast<size_t>(samplesFor(0.4f)), 0.0f);
    auto bright = [](float phase) {
        return std::sin(phase) + 0.3f * std::sin(3.0f * phase) + 0.1f * std::sin(5.0f * phase);
    };
    addStruck(out, 0.0f, noteFrequency(14), 0.5f, 0.04f, bright);   // B5
    addStruck(out, 0.07f, noteFrequency(19), 0.6f, 0.09f, bright);  // E6
    normalise(out, 0.6f);
    fadeOut(out);
    return out;
}

// The fuse hisses while the stick flies; the sound loops, so every part of it wraps around.
Samples fuse() {
    Samples out(static_cast<size_t>(samplesFor(1.0f)), 0.0f);
    Noise noise(37);
    Samples white(out.size());
    for (float& w : white)
        w = noise.next();
    // Two passes through the filters: the second starts in the state the first ended in, so the filtered
    // noise runs on across the loop point without a step.
    LowPass low(3000.0f);
    LowPass rumble(400.0f);
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < out.size(); ++i) {
            float smooth = low(white[i]);
            float hiss = smooth - rumble(smooth);
            float t = static_cast<float>(i) / kRate;
            float flutter = 0.8f + 0.2f * std::sin(kTau * 7.0f * t);  // 7 whole cycles in the loop
            out[i] = hiss * flutter;
        }
    // Sparks: tiny crackles at scattered moments.
    Noise sparks(41);
    for (int k = 0; k < 14; ++k) {
        float at = 0.5f * (sparks.next() + 1.0f);
        float level = 0.5f + 0.4f * sparks.next();
        addStruck(
            out, at, 2000.0f + 900.0f * sparks.next(), level, 0.003f,
            [&sparks](float) { return sparks.next(); }, true);
    }
    normalise(out, 0.35f);
    return out;
}

Samples explosion() {
    Samples out(static_cast<size_t>(samplesFor(1.3f)), 0.0f);
    Noise noise(53);
    LowPass body(1800.0f);
    LowPass deep(300.0f);
    float phase = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        // The noise darkens as the blast rolls away.
        body.setCutoff(150.0f + 2500.0f * std::exp(-t * 6.0f));
        float n = noise.next();
        float roar = body(n) * strike(t, 0.006f, 0.35f);
        float rumble = deep(n) * 2.5f * strike(t, 0.02f, 0.5f);
        phase += kTau * (40.0f + 70.0f * std::exp(-t * 8.0f)) / kRate;
        float boom = std::sin(phase) * strike(t, 0.004f, 0.3f);
        out[i] = 0.9f * roar + 0.6f * rumble + 0.8f * boom;
    }
    normalise(out, 0.85f);
    fadeOut(out, 0.05f);
    return out;
}

Samples buy() {
    Samples out(static_cast<size_t>(samplesFor(0.55f)), 0.0f);
    const int notes[] = {3, 7, 10, 15};  // C5 E5 G5 C6: a bright rising arpeggio
    for (size_t k = 0; k < std::size(notes); ++k)
        addStruck(out, 0.06f * static_cast<float>(k), 2.0f * noteFrequency(notes[k]), 0.5f,
                  0.08f + 0.03f * k);
    normalise(out, 0.6f);
    fadeOut(out);
    return out;
}

Samples notEnoughMoney() {
    Samples out(static_cast<size_t>(samplesFor(0.45f)), 0.0f);
    // Two low, muffled "bonk"s falling a tone: a friendly no.
    auto bonk = [](float phase) { return std::sin(phase) + 0.35f * std::sin(2.0f * phase + 0.5f); };
    const struct {
        float at;
        int note;
    } notes[] = {{0.0f, -6}, {0.16f, -9}};  // D#4, C4
    for (const auto& n : notes) {
        const int first = samplesFor(n.at);
        for (int i = 0; i < samplesFor(0.25f) && first + i < static_cast<int>(out.size()); ++i) {
            float t = static_cast<float>(i) / kRate;
            float f = noteFrequency(n.note) * (1.0f - 0.08f * std::min(t / 0.15f, 1.0f));
            out[static_cast<size_t>(first + i)] += bonk(kTau * f * t) * strike(t, 0.005f, 0.07f);
        }
    }
    normalise(out, 0.55f);
    fadeOut(out);
    return out;
}

Samples button() {
    Samples out(static_cast<size_t>(samplesFor(0.08f)), 0.0f);
    float phase = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        phase += kTau * (500.0f + 500.0f * std::exp(-t * 60.0f)) / kRate;
        out[i] = std::sin(phase) * strike(t, 0.001f, 0.018f);
    }
    normalise(out, 0.5f);
    fadeOut(out);
    return out;
}

Samples victory() {
    Samples out(static_cast<size_t>(samplesFor(2.0f)), 0.0f);
    const int run[] = {-9, -5, -2, 3};  // C4 E4 G4 C5, rising
    for (size_t k = 0; k < std::size(run); ++k)
        addStruck(out, 0.11f * static_cast<float>(k), 2.0f * noteFrequency(run[k]), 0.5f, 0.12f);
    // The final chord, struck twice like a little cheer, and a sparkle on top.
    const int chord[] = {3, 7, 10, 15};
    for (float at : {0.45f, 0.6f})
        for (int note : chord)
            addStruck(out, at, noteFrequency(note), at < 0.5f ? 0.3f : 0.35f, 0.4f);
    for (int k = 0; k < 6; ++k)
        addStruck(out, 0.6f + 0.07f * k, noteFrequency(27 + (k % 3) * 4), 0.12f, 0.06f);
    normalise(out, 0.7f);
    fadeOut(out, 0.1f);
    return out;
}

Samples failure() {
    Samples out(static_cast<size_t>(samplesFor(1.5f)), 0.0f);
    // "Wah wah wah wahh": four falling notes, the last one longer, with a slow wobble.
    const struct {
        float at;
        float length;
        int note;
    } notes[] = {{0.0f, 0.28f, -2}, {0.3f, 0.28f, -3}, {0.6f, 0.28f, -4}, {0.9f, 0.6f, -5}};
    LowPass mellow(900.0f);
    Samples voice(out.size(), 0.0f);
    for (const auto& n : notes) {
        float phase = 0.0f;
        const int first = samplesFor(n.at);
        for (int i = 0; i < samplesFor(n.length) && first + i < static_cast<int>(out.size()); ++i) {
            float t = static_cast<float>(i) / kRate;
            float wobble = n.length > 0.5f ? 1.0f + 0.012f * std::sin(kTau * 5.0f * t) : 1.0f;
            float bend = n.length > 0.5f ? 1.0f - 0.04f * t : 1.0f;
            phase += kTau * noteFrequency(n.note - 12) * wobble * bend / kRate;
            float triangle = 2.0f / kPi * std::asin(std::sin(phase));
            voice[static_cast<size_t>(first + i)] += triangle * swell(t, n.length, 0.03f, 0.08f);
        }
    }
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = mellow(voice[i]);
    normalise(out, 0.45f);
    fadeOut(out, 0.05f);
    return out;
}

// A calm loop of four bars: pad chords, a soft bass and a wooden melody. Every note is rendered with
// wrap-around, so the last bar's tails sound under the first bar's start and the loop has no seam.
Samples musicLoop() {
    constexpr float kBeat = 0.5f;  // 120 beats a minute
    constexpr int kBars = 4;
    Samples out(static_cast<size_t>(samplesFor(kBeat * 4 * kBars)), 0.0f);
    const int size = static_cast<int>(out.size());

    // C, A minor, F, G: semitones from A4 of each chord's tones.
    const int chords[kBars][3] = {{-9, -5, -2}, {-12, -9, -5}, {-16, -12, -9}, {-14, -10, -7}};
    const int bass[kBars] = {-21, -24, -28, -26};
    for (int bar = 0; bar < kBars; ++bar) {
        const float barStart = bar * 4 * kBeat;
        const float length = 4 * kBeat + 0.4f;  // overlaps into the next chord
        for (int tone : chords[bar]) {
            float f = noteFrequency(tone);
            const int first = samplesFor(barStart);
            for (int i = 0; i < samplesFor(length); ++i) {
                float t = static_cast<float>(i) / kRate;
                float pad = std::sin(kTau * f * t) + 0.5f * std::sin(kTau * f * 1.003f * t) +
                            0.15f * std::sin(kTau * 2.0f * f * t);
                out[static_cast<size_t>((first + i) % size)] += 0.12f * pad * swell(t, length, 0.35f, 0.6f);
            }
        }
        for (int beat : {0, 2})
            addStruck(out, barStart + beat * kBeat, noteFrequency(bass[bar]), 0.45f, 0.25f, marimba, true);
    }

    // The melody: eighth notes on a pentatonic line, with rests, one row per bar (-1 is a rest).
    const int melody[kBars][8] = {{3, -1, 7, 10, 12, -1, 10, 7},
                                  {3, -1, 0, 3, 7, -1, 3, -1},
                                  {0, -1, 3, 5, 7, -1, 5, 3},
                                  {2, -1, 5, 7, 10, 7, 5, 2}};
    for (int bar = 0; bar < kBars; ++bar)
        for (int step = 0; step < 8; ++step) {
            int note = melody[bar][step];
            if (note < 0)
                continue;
            float at = bar * 4 * kBeat + step * kBeat * 0.5f;
            float accent = step % 2 == 0 ? 0.32f : 0.24f;
            addStruck(out, at, noteFrequency(note), accent, 0.16f, marimba, true);
        }
    normalise(out, 0.4f);
    return out;
}

// Encoding quality (-0.1 to 1): the effects are short and bright, the music loop soft and long.
constexpr float kEffectQuality = 0.3f;
constexpr float kMusicQuality = 0.1f;

// Writes `samples` as one Ogg Vorbis stream. The stream's serial number is fixed, so the same samples give
// the same file on every run; the last page's granule position is the exact sample count, which the
// engine reads as the sound's length.
bool writeOgg(const std::string& path, const Samples& samples, float quality) {
    std::ofstream file(path, std::ios::binary);
    if (!file)
        return false;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, kRate, quality) != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    auto writePage = [&file](const ogg_page& page) {
        file.write(reinterpret_cast<const char*>(page.header), page.header_len);
        file.write(reinterpret_cast<const char*>(page.body), page.body_len);
    };
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0)
        writePage(page);

    constexpr size_t kChunk = 1024;
    size_t done = 0;
    bool ended = false;
    while (!ended) {
        size_t count = std::min(kChunk, samples.size() - done);
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (size_t i = 0; i < count; ++i)
                buffer[0][i] = std::clamp(samples[done + i], -1.0f, 1.0f);
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));  // 0: the end of the stream
        done += count;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (!ended && ogg_stream_pageout(&stream, &page) != 0) {
                    writePage(page);
                    ended = ogg_page_eos(&page) != 0;
                }
            }
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : std::string(COREBREAKER_CONTENT_DIR) + "/sounds";
    std::filesystem::create_directories(dir);
    const struct {
        const char* name;
        Samples (*make)();
    } sounds[] = {
        {"pickaxe_hit", pickaxeHit},
        {"block_break", blockBreak},
        {"coin", coin},
        {"fuse", fuse},
        {"explosion", explosion},
        {"buy", buy},
        {"not_enough_money", notEnoughMoney},
        {"button", button},
        {"victory", victory},
        {"failure", failure},
        {"music_loop", musicLoop},
    };
    for (const auto& sound : sounds) {
        Samples samples = sound.make();
        std::string path = dir + "/" + sound.name + ".ogg";
        float quality = std::string(sound.name) == "music_loop" ? kMusicQuality : kEffectQuality;
        if (!writeOgg(path, samples, quality)) {
            std::fprintf(stderr, "make_sounds: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s  %.2f s\n", path.c_str(), static_cast<double>(samples.size()) / kRate);
    }
    return 0;
}
