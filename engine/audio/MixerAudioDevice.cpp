#include "engine/audio/MixerAudioDevice.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/audio/BrowserSoundDecoder.h"
#include "engine/audio/OggVorbisInfo.h"
#include "engine/audio/WaveCheck.h"

namespace eng {

namespace {

constexpr int kChannels = 32;  // voices at once; the game's busiest moment (a core explosion) needs ~10

class MixerSoundClip : public SoundClip {
  public:
    // `samples`: what the chunk plays when it does not own its samples.
    MixerSoundClip(std::string path, float seconds, float peak, Mix_Chunk* chunk,
                   std::vector<unsigned char> samples = {})
        : SoundClip(std::move(path), seconds, peak), chunk_(chunk), samples_(std::move(samples)) {}
    ~MixerSoundClip() override { Mix_FreeChunk(chunk_); }
    Mix_Chunk* chunk() const { return chunk_; }

  private:
    Mix_Chunk* chunk_;
    std::vector<unsigned char> samples_;
};

// The mixer's output: what every decoded sound is converted to.
struct OutputFormat {
    int frequency = 0;
    Uint16 sampleFormat = 0;
    int channels = 0;
};

OutputFormat outputFormat() {
    OutputFormat output;
    Mix_QuerySpec(&output.frequency, &output.sampleFormat, &output.channels);
    return output;
}

float secondsOf(const Mix_Chunk& chunk) {
    const OutputFormat output = outputFormat();
    double bytesPerSecond =
        double(output.frequency) * output.channels * (SDL_AUDIO_BITSIZE(output.sampleFormat) / 8);
    return bytesPerSecond > 0 ? float(chunk.alen / bytesPerSecond) : 0.0f;
}

}  // namespace

std::unique_ptr<MixerAudioDevice> MixerAudioDevice::open(std::string& reason) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        reason = SDL_GetError();
        return nullptr;
    }
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        // Copied before the subsystem is shut down, since later SDL calls may replace the message.
        reason = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    int channels = Mix_AllocateChannels(kChannels);
    return std::unique_ptr<MixerAudioDevice>(new MixerAudioDevice(channels));
}

MixerAudioDevice::MixerAudioDevice(int channels)
    : channelVoices_(static_cast<size_t>(channels), 0),
      channelVolumes_(static_cast<size_t>(channels), 0.0f) {}

// Channels halt first so that none is reading samples while sounds are let go; the mixer closes
// before the SDL audio subsystem it runs on.
MixerAudioDevice::~MixerAudioDevice() {
    Mix_HaltChannel(-1);
    forgetSounds();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerAudioDevice::start(VoiceId id, const SoundClip& clip, float volume, bool loop) {
    // A clip decoded by another device (one open before this) has no samples for the mixer.
    const auto* mixed = dynamic_cast<const MixerSoundClip*>(&clip);
    if (!mixed)
        return false;
    // Channel -1 asks for a free one; when all are taken the result is -1 and the voice does not
    // start. Loop count -1 repeats forever, 0 plays once.
    int channel = Mix_PlayChannel(-1, mixed->chunk(), loop ? -1 : 0);
    if (channel < 0 || channel >= static_cast<int>(channelVoices_.size()))
        return false;
    channelVolumes_[static_cast<size_t>(channel)] = std::clamp(volume, 0.0f, 1.0f);
    setChannelVolume(channel);
    channelVoices_[static_cast<size_t>(channel)] = id;
    return true;
}

void MixerAudioDevice::setChannelVolume(int channel) {
    // Rounded down, so that the mixer never plays a voice above its share of the mix's budget.
    float volume = heardVolume(channelVolumes_[static_cast<size_t>(channel)]);
    Mix_Volume(channel, static_cast<int>(volume * MIX_MAX_VOLUME));
}

void MixerAudioDevice::applyOutputLevels() {
    for (size_t channel = 0; channel < channelVolumes_.size(); ++channel)
        setChannelVolume(static_cast<int>(channel));
}

int MixerAudioDevice::channelOf(VoiceId voice) const {
    // Channels not used yet hold 0, so a search for voice 0 would match one of them.
    if (voice == 0)
        return -1;
    auto it = std::find(channelVoices_.begin(), channelVoices_.end(), voice);
    return it == channelVoices_.end() ? -1 : static_cast<int>(it - channelVoices_.begin());
}

void MixerAudioDevice::stop(VoiceId voice) {
    int channel = channelOf(voice);
    if (channel >= 0)
        Mix_HaltChannel(channel);
}

bool MixerAudioDevice::isPlaying(VoiceId voice) const {
    int channel = channelOf(voice);
    // A finished sound leaves its id in the table, so the mixer must also be asked.
    return channel >= 0 && Mix_Playing(channel) != 0;
}

size_t MixerAudioDevice::playingCount() const {
    return static_cast<size_t>(Mix_Playing(-1));
}

std::shared_ptr<const SoundClip> MixerAudioDevice::decode(const std::string& file) {
    if (decodesInBackground())
        return decodedByBrowser(file);
    return decodeHere(file, WaveCheck::readSound(file));
}

std::shared_ptr<const SoundClip> MixerAudioDevice::decodeHere(const std::string& file,
                                                              const std::string& bytes) {
    // SDL takes a WAV file's chunk sizes on trust, so the bytes are checked first and decoded from memory.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
    if (!chunk)
        throw std::runtime_error(Mix_GetError());
    float peak =
        outputFormat().sampleFormat == AUDIO_S16SYS ? peakOf16BitSamples(chunk->abuf, chunk->alen) : 1.0f;
    return std::make_shared<MixerSoundClip>(file, secondsOf(*chunk), peak, chunk);
}

// The browser decodes the checked bytes off the main thread into the output's own format; a sound it
// cannot decode (a format it does not know) is decoded here after all.
std::shared_ptr<const SoundClip> MixerAudioDevice::decodedByBrowser(const std::string& file) {
    if (!BrowserSoundDecoder::started(file)) {
        const OutputFormat output = outputFormat();
        BrowserSoundDecoder::start(file, output.frequency, output.channels);
        return nullptr;
    }
    BrowserSoundDecoder::Outcome outcome = BrowserSoundDecoder::take(file);
    if (outcome.state == BrowserSoundDecoder::State::Decoding)
        return nullptr;
    if (outcome.state == BrowserSoundDecoder::State::Failed || outcome.samples.empty())
        return decodeHere(file, WaveCheck::readSound(file));
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(outcome.samples.data(), static_cast<Uint32>(outcome.samples.size()));
    if (!chunk)
        throw std::runtime_error(Mix_GetError());
    return std::make_shared<MixerSoundClip>(file, secondsOf(*chunk), outcome.peak, chunk,
                                            std::move(outcome.samples));
}

// In the browser, where decoding on the main thread holds up the frame that first plays the sound. The
// browser's samples are 16-bit, so only an output of 16-bit samples takes them.
bool MixerAudioDevice::decodesInBackground() const {
#ifdef __EMSCRIPTEN__
    return outputFormat().sampleFormat == AUDIO_S16SYS;
#else
    return false;
#endif
}

bool MixerAudioDevice::decoding(const std::string& file) const {
    return decodesInBackground() && BrowserSoundDecoder::started(file);
}

uint64_t MixerAudioDevice::decodingsFinished() const {
    return BrowserSoundDecoder::finished();
}

}  // namespace eng
