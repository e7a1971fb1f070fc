#pragma once
// The silent audio device: plays nothing, but knows which voices would be playing.

#include <map>
#include <string>

#include "engine/audio/AudioDevice.h"

namespace eng {

class NullAudioDevice : public AudioDevice {
  public:
    bool silent() const override { return true; }
    void stop(VoiceId voice) override;
    bool isPlaying(VoiceId voice) const override;
    size_t playingCount() const override { return voices_.size(); }
    // A voice that does not loop ends once its length has passed, counted from the frame after it started.
    void advance(double seconds) override;
    std::vector<PlayingVoice> playingVoices() const override;

  protected:
    bool start(VoiceId id, const SoundClip& clip, float volume, bool loop) override;
    std::shared_ptr<const SoundClip> decode(const std::string& file) override;

  private:
    struct Voice {
        double remaining;
        bool loop;
        bool startedThisFrame;
        std::string file;
        float volume;
    };
    std::map<VoiceId, Voice> voices_;
};

}  // namespace eng
