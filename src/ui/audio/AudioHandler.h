#pragma once
// Plays and stops sounds by name. Each sound is a child node of the handler carrying a SoundSource;
// the child's name is the sound's name. Animation clips can play sounds through the events
// "playSound" and "stopSound" with the sound's name as their argument. It keeps the names it has played,
// in order, so what the game asked to be heard can be checked without a sound card.

#include <map>
#include <string>
#include <vector>

#include "engine/anim/AnimationEventReceiver.h"
#include "engine/audio/SoundSource.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

namespace game {

class AudioHandler : public eng::ComponentOf<AudioHandler>, public eng::AnimationEventReceiver {
  public:
    static constexpr const char* kTypeName = "AudioHandler";

    void start() override;
    void onAnimationEvent(const eng::AnimationEvent& event) override;

    // Plays the named sound from its start; nullptr (and nothing played) for an unknown name.
    eng::SoundSource* playSound(const std::string& name);
    // The fade is not applied: the sound starts at once at its set volume.
    eng::SoundSource* playSoundWithFade(const std::string& name, float fadeDuration);
    void stopSound(const std::string& name);

    // The names of the sounds played so far (unknown names play nothing and are not listed).
    const std::vector<std::string>& played() const { return played_; }

  private:
    eng::SoundSource* find(const std::string& name) const;

    std::map<std::string, eng::Ref<eng::SoundSource>> audioSources;
    std::vector<std::string> played_;
};

}  // namespace game
