#include "engine/audio/NullAudioDevice.h"

#include <optional>
#include <stdexcept>
#include <string>

#include <SDL.h>

#include "engine/audio/OggVorbisInfo.h"
#include "engine/audio/WaveCheck.h"

namespace eng {

bool NullAudioDevice::start(VoiceId id, const SoundClip& clip, float volume, bool loop) {
    voices_[id] = Voice{clip.seconds(), loop, true, clip.path(), volume};
    return true;
}

std::vector<AudioDevice::PlayingVoice> NullAudioDevice::playingVoices() const {
    std::vector<PlayingVoice> playing;
    for (const auto& [id, voice] : voices_)
        playing.push_back({id, voice.file, voice.volume, voice.loop});
    return playing;
}

void NullAudioDevice::stop(VoiceId voice) {
    voices_.erase(voice);
}

bool NullAudioDevice::isPlaying(VoiceId voice) const {
    return voices_.contains(voice);
}

void NullAudioDevice::advance(double seconds) {
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& voice = it->second;
        // A voice started during this frame began at this frame's time, which the clock has already
        // counted: it has not played any of the frame yet.
        if (!voice.startedThisFrame && !voice.loop)
            voice.remaining -= seconds;
        voice.startedThisFrame = false;
        if (!voice.loop && voice.remaining <= 1e-9)
            it = voices_.erase(it);
        else
            ++it;
    }
}

std::shared_ptr<const SoundClip> NullAudioDevice::decode(const std::string& file) {
    // The file is read all the same, so a headless run finds a bad sound as the game with audio would.
    const std::string bytes = WaveCheck::readSound(file);
    if (looksLikeOgg(bytes)) {
        auto info = readOggVorbisInfo(bytes);
        if (!info)
            throw std::runtime_error(file + " is not a readable Ogg Vorbis file");
        return std::make_shared<SoundClip>(file, float(info->seconds()));
    }
    SDL_AudioSpec wavFormat;
    Uint8* samples = nullptr;
    Uint32 size = 0;
    if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1, &wavFormat, &samples, &size))
        throw std::runtime_error(SDL_GetError());
    float peak = wavFormat.format == AUDIO_S16LSB ? peakOf16BitSamples(samples, size) : 1.0f;
    SDL_FreeWAV(samples);
    double bytesPerSecond =
        double(wavFormat.freq) * wavFormat.channels * (SDL_AUDIO_BITSIZE(wavFormat.format) / 8);
    return std::make_shared<SoundClip>(file, bytesPerSecond > 0 ? float(size / bytesPerSecond) : 0.0f, peak);
}

}  // namespace eng
