#pragma once
// The process's audio output: loads sounds (each file once) and plays them as voices.
//
// There is one device per process, a class-level singleton chosen by the first open(): SDL_mixer for a
// game with a window, the silent device when the engine runs headless or when no output can be opened,
// since a missing sound card must never stop the game. The silent device keeps the same bookkeeping
// (a voice plays until stopped or, unless it loops, until its length of game time has passed), so
// headless runs and tests behave as a game with sound does.
//
// Voices are ids; an id that has ended or that another device issued is simply not playing.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/audio/SoundClip.h"

namespace eng {

using VoiceId = uint64_t;  // 0: no voice

class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // The device in use: the silent one until open() has chosen another.
    static AudioDevice& shared();
    // Chooses the device on the first call (later calls return the chosen one).
    static AudioDevice& open(bool headless);
    // Closes the device (before the platform shuts SDL down); the next open() chooses again.
    static void shutdown();

    // The sound in `file`, decoded on first use. nullptr when it cannot be read (logged once per file).
    std::shared_ptr<const SoundClip> load(const std::string& file);

    // Silences the process's output, the voices playing and the ones to come, without stopping any:
    // unmuted, they are heard again where they are. Kept across devices, like the player's choice it is.
    static void setMuted(bool muted);
    static bool muted() { return muted_; }

    // True for the device that makes no sound.
    virtual bool silent() const = 0;
    // Starts `clip` at `volume` (0 to 1). Returns 0 when no voice is free.
    virtual VoiceId play(const SoundClip& clip, float volume, bool loop) = 0;
    virtual void stop(VoiceId voice) = 0;
    virtual bool isPlaying(VoiceId voice) const = 0;
    virtual size_t playingCount() const = 0;
    // Once per frame with the frame's game time (the silent device ends finished voices here).
    virtual void advance(double seconds) { (void)seconds; }

  protected:
    AudioDevice() = default;
    // Called when the mute changes; the device turns its voices down or up.
    virtual void applyMute() {}
    // Decodes `file`; throws std::runtime_error with the reason.
    virtual std::shared_ptr<const SoundClip> decode(const std::string& file) = 0;
    // Unique over the whole process, so an id from a closed device never names a new voice.
    static VoiceId nextVoiceId();
    void forgetSounds() { sounds_.clear(); }

  private:
    static std::unique_ptr<AudioDevice> shared_;
    static bool chosen_;
    static bool muted_;

    std::map<std::string, std::shared_ptr<const SoundClip>> sounds_;
    std::set<std::string> unreadable_;
};

}  // namespace eng
