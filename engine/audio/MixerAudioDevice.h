#pragma once
// The audio device that plays through SDL_mixer: one mixer channel per voice.

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace eng {

class MixerAudioDevice : public AudioDevice {
  public:
    // Opens the default output; nullptr (with `reason` set) when there is none.
    static std::unique_ptr<MixerAudioDevice> open(std::string& reason);
    ~MixerAudioDevice() override;

    bool silent() const override { return false; }
    void stop(VoiceId voice) override;
    bool isPlaying(VoiceId voice) const override;
    size_t playingCount() const override;
    bool decoding(const std::string& file) const override;
    uint64_t decodingsFinished() const override;

  protected:
    bool start(VoiceId id, const SoundClip& clip, float volume, bool loop) override;
    std::shared_ptr<const SoundClip> decode(const std::string& file) override;
    bool decodesInBackground() const override;
    void applyOutputLevels() override;

  private:
    MixerAudioDevice(int channels);
    int channelOf(VoiceId voice) const;
    void setChannelVolume(int channel);
    std::shared_ptr<const SoundClip> decodeHere(const std::string& file, const std::string& bytes);
    std::shared_ptr<const SoundClip> decodedByBrowser(const std::string& file);

    // The voice that last took each channel; a channel that another voice has taken since is not ours.
    std::vector<VoiceId> channelVoices_;
    // The volume each channel's voice was started at, heard again when the output is unmuted.
    std::vector<float> channelVolumes_;
};

}  // namespace eng
