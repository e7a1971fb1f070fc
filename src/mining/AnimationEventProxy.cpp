/*
 * Relays three named animation events to the Player components on a target node. An incoming event
 * is matched by name to a public method, which hands the matching Player member function to one
 * shared helper.
 */
#include "mining/AnimationEventProxy.h"

#include <vector>

#include "engine/scene/Node.h"
#include "mining/Player.h"

namespace game {

namespace {

template <class Operation>
void callPlayers(const eng::NodeRef& target, Operation operation) {
    eng::Node* node = target.get();
    // When the target yields no node, the event is dropped without an error.
    if (!node)
        return;
    // Calls every Player on the node, not just the first.
    for (const auto& component : node->components())
        if (auto* player = dynamic_cast<Player*>(component.get()))
            (player->*operation)();
}

}  // namespace

// Names the relay does not know belong to other receivers on the model (sounds, say).
void AnimationEventProxy::onAnimationEvent(const eng::AnimationEvent& event) {
    if (event.name == "OnPickaxeHit")
        OnPickaxeHit();
    else if (event.name == "OnThrowComplete")
        OnThrowComplete();
    else if (event.name == "OnThrowDynamite")
        OnThrowDynamite();
}

void AnimationEventProxy::OnPickaxeHit() {
    callPlayers(target, &Player::OnPickaxeHit);
}

void AnimationEventProxy::OnThrowComplete() {
    callPlayers(target, &Player::OnThrowComplete);
}

void AnimationEventProxy::OnThrowDynamite() {
    callPlayers(target, &Player::OnThrowDynamite);
}

}  // namespace game
