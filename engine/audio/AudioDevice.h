#pragma once
// The process's audio output: loads sounds (each file once) and plays them as voices.
//
// There is one device per process, a class-level singleton chosen by the first open(): SDL_mixer for a
// game with a window, the silent device when the engine runs headless or when no output can be opened,
// since a missing sound card must never stop the game. Opening an output takes about a tenth of a
// second, so a window's device opens in the background (where there are threads; in a browser, a few
// frames in) while the silent one stands in; the first frame after it is ready hands every voice still
// playing over to it, under the same ids. The silent device keeps the same bookkeeping (a voice plays
// until stopped or, unless it loops, until its length of game time has passed), so headless runs and
// tests behave as a game with sound does.
//
// Voices are ids; an id that has ended or that another device issued is simply not playing.
//
// The mix keeps headroom: every voice is budgeted at its clip's peak times its volume, and while the
// voices playing add up to more than `kMixCeiling` all of them are turned down together, at once, so
// that their sum stays under it and the output never clips; the level comes back gently as they end.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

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
    // Called once a frame (by the audio service): a device that has finished opening takes over.
    static void adoptOpened();
    // Changes whenever another device takes over, so holders of loaded clips know to load them again.
    static uint64_t generation() { return generation_; }
    // Closes the device (before the platform shuts SDL down); the next open() chooses again.
    static void shutdown();

    // How open() makes a window's device: SDL_mixer unless replaced (tests put a device of their own).
    // It runs on a background thread, and returns nullptr with `reason` set when there is no output.
    using Opener = std::function<std::unique_ptr<AudioDevice>(std::string& reason)>;
    static void setOpener(Opener opener);

    // The sound in `file`, decoded on first use. nullptr when it cannot be read (logged once per file),
    // and while a device that decodes in the background is decoding it.
    std::shared_ptr<const SoundClip> load(const std::string& file);
    // Starts decoding `file` where the device decodes in the background, so that it is ready by the time
    // it is first played; elsewhere nothing (it is decoded when first played).
    void prepare(const std::string& file);
    // True while `file` is being decoded in the background.
    virtual bool decoding(const std::string& file) const {
        (void)file;
        return false;
    }
    // Grows with each background decoding that finishes.
    virtual uint64_t decodingsFinished() const { return 0; }

    // Silences the process's output, the voices playing and the ones to come, without stopping any:
    // unmuted, they are heard again where they are. Kept across devices, like the player's choice it is.
    static void setMuted(bool muted);
    static bool muted() { return muted_; }

    // The most that the voices playing may add up to, as a share of full scale (about -1 dB).
    static constexpr float kMixCeiling = 0.89f;
    // How fast the mix's gain comes back up once voices end, per second.
    static constexpr float kMixRecoveryPerSecond = 1.5f;
    // The factor every voice's volume is heard at now: 1, or less while the mix would pass the ceiling.
    float mixGain() const { return mixGain_; }
    // The loudest the output can be now: the playing voices' peaks times their volumes and the gain.
    float mixPeak() const;
    // Once per frame after advance(): forgets voices that ended and lets the gain come back.
    void advanceMix(double seconds);

    // True for the device that makes no sound.
    virtual bool silent() const = 0;
    // Starts `clip` at `volume` (0 to 1). Returns 0 when no voice is free.
    VoiceId play(const SoundClip& clip, float volume, bool loop);
    virtual void stop(VoiceId voice) = 0;
    virtual bool isPlaying(VoiceId voice) const = 0;
    virtual size_t playingCount() const = 0;
    // Once per frame with the frame's game time (the silent device ends finished voices here).
    virtual void advance(double seconds) { (void)seconds; }

    // A voice as the silent device knows it, for the handover to a device that opened late.
    struct PlayingVoice {
        VoiceId id;
        std::string file;
        float volume;
        bool loop;
    };
    virtual std::vector<PlayingVoice> playingVoices() const { return {}; }

  protected:
    AudioDevice() = default;
    // Called when the mute or the mix's gain changes; the device turns its voices down or up.
    virtual void applyOutputLevels() {}
    // Starts `clip` as the voice `id`; false when no voice is free.
    virtual bool start(VoiceId id, const SoundClip& clip, float volume, bool loop) = 0;
    // Decodes `file`; throws std::runtime_error with the reason. A device that decodes in the background
    // returns nullptr until the decoding is done, and is asked again.
    virtual std::shared_ptr<const SoundClip> decode(const std::string& file) = 0;
    virtual bool decodesInBackground() const { return false; }
    // Unique over the whole process, so an id from a closed device never names a new voice.
    static VoiceId nextVoiceId();
    void forgetSounds() { sounds_.clear(); }
    // A voice's volume as the output should play it: the mute and the mix's gain applied.
    float heardVolume(float volume) const { return muted() ? 0.0f : volume * mixGain_; }

  private:
    static std::unique_ptr<AudioDevice> openWindowDevice(std::string& reason);
    float budgeted() const;
    // Turns the gain down, at once, as far as the voices now budgeted need.
    void duck();
    static void takeOver(std::unique_ptr<AudioDevice> device);
    bool hasDecoded(const std::vector<PlayingVoice>& voices);

    static std::unique_ptr<AudioDevice> shared_;
    static bool chosen_;
    static bool muted_;
    static uint64_t generation_;
    static Opener opener_;
    // The device a window asked for while it opens (a background thread where there are threads).
    struct Opening;
    static std::unique_ptr<Opening> opening_;
#ifdef __EMSCRIPTEN__
    static void openInTaskOfItsOwn(void*);
#endif

    std::map<std::string, std::shared_ptr<const SoundClip>> sounds_;
    // Each voice's share of full scale at its volume: its clip's peak times the volume.
    std::map<VoiceId, float> levels_;
    float mixGain_ = 1.0f;
    std::set<std::string> unreadable_;
};

}  // namespace eng
