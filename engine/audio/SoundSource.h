#pragma once
// A sound on a node: a clip from content, played whole or looped. One voice per source: play() while
// the sound still plays starts it again from the beginning. The sound stops when its node is removed,
// unless it plays out: a click that changes the scene is still heard to its end in the next one.
//
// A looping sound that carries over (music) plays on when its scene goes: the next scene's source of the
// same clip that carries over takes the voice up where it is instead of starting it again. A voice that
// no source has taken up by the end of the next frame stops.

#include <map>
#include <memory>
#include <string>

#include "engine/audio/AudioDevice.h"
#include "engine/scene/Component.h"

namespace eng {

class SoundSource : public ComponentOf<SoundSource> {
  public:
    static constexpr const char* kTypeName = "SoundSource";

    std::string clip;     // Ogg Vorbis or WAV file relative to the content folder, e.g. "sounds/coin.ogg"
    float volume = 1.0f;  // 0 to 1, taken when the sound starts
    bool loop = false;
    bool playOnStart = false;
    // Once started, plays to its end even after the node is gone (never a looping sound).
    bool playsOut = false;
    // Plays on across scene loads (only a looping sound).
    bool carriesOver = false;

    SoundSource() = default;
    // A clone gets the designer's set-up, not the playing voice.
    SoundSource(const SoundSource& other);
    ~SoundSource() override;

    void describe(Fields& f) override;
    void created() override;
    void start() override;
    void removed() override;

    // Starts the sound; a loop whose file has not arrived yet (in the browser) starts when it does,
    // unless stopped before.
    void play();
    void stop();
    bool isPlaying() const;
    // The device's voice this source plays, 0 for none.
    VoiceId voice() const { return voice_; }
    // Length of the clip in seconds; 0 when it cannot be loaded.
    float clipLength();

    // Stops the voices that were left to carry over and that no source took up (once a frame).
    static void stopVoicesNotTakenUp();

  private:
    const SoundClip* loadedClip();
    void stopUnlessItPlaysOut();
    void startIfStillWanted();
    bool takeUpCarriedVoice();
    // Voices left playing by sources that carry over, by clip, until a source takes them up.
    static std::map<std::string, VoiceId>& carriedVoices();

    std::shared_ptr<const SoundClip> loaded_;
    std::string loadedFrom_;
    uint64_t loadedGeneration_ = 0;  // the audio device generation `loaded_` belongs to
    VoiceId voice_ = 0;
    bool waitingForFile_ = false;
    // On its way, or being decoded in the background.
    static bool notReadyYet(const std::string& file);
};

}  // namespace eng
