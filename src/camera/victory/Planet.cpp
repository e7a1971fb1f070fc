/*
 * Plays the planet's victory show in timed steps that hang on the hub's CoreExplosionBegin event.
 * start() resolves the camera rig and the background image by scene path and registers the
 * listener, while SetPrice works only on the tag and the core base and so does not depend on it.
 * The explosion turns the base at once, the nuggets open after a delay, and the tag's growth then
 * sets off the celebration. A missing rig, nugget, tag, confetti or background only drops its own
 * part, and the later steps still run.
 */
#include "camera/victory/Planet.h"

#include "core/Constants.h"
#include "core/Hub.h"
#include "core/Util.h"
#include "engine/platform/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Tweens.h"

namespace game {

void Planet::describe(eng::Fields& f) {
    f.field("price", price);
    f.field("coreBase", coreBase);
    f.field("nugget1", nugget1);
    f.field("nugget2", nugget2);
    f.field("confetti", confetti);
    f.field("winBackgroundTexture", winBackgroundTexture);
}

void Planet::start() {
    if (eng::Node* pivot = scene().find(kCameraPivotPath))
        cameraPivot = pivot->shared_from_this();
    else
        eng::Log::error(std::string("Planet: no scene node ") + kCameraPivotPath);
    eng::Node* background = scene().find(kBackgroundImagePath);
    if (!background || !winBackgroundImage.assignFrom(*background))
        eng::Log::error(std::string("Planet: no screen image on ") + kBackgroundImagePath);
    Hub::on(HubEvent::CoreExplosionBegin, HubCallback::bind(this, &Planet::OnCoreExplosion));
}

// The tag keeps its own scale: the level's tags come at scale 0 from their template, so that a crater
// that reaches the core during play shows no part of the reward before it grows at the victory.
void Planet::SetPrice(Price& newPrice) {
    eng::Node& tag = newPrice.node();
    tag.setParent(coreBase.get(), true);
    Price* placeholder = price.get();
    // Passing the tag that is already held must not remove it, hence the second test. The pose is
    // taken over before the placeholder's node goes.
    if (placeholder && placeholder != &newPrice) {
        tag.setPose(placeholder->node().position(), placeholder->node().rotation());
        placeholder->node().scene()->remove(placeholder->node());
    }
    price = std::static_pointer_cast<Price>(newPrice.shared_from_this());
}

void Planet::OnCoreExplosion(const std::any&) {
    if (eng::Node* base = coreBase.get(); base && cameraPivot)
        base->setRotation(cameraPivot->rotation());
    // The nuggets open 1.5 * 1.2 = 1.8 seconds after the explosion begins, and the celebration
    // follows 0.6 seconds later, at 2.4.
    startRoutine(
        Util::Schedule([this] { openNuggets(); }, Constants::CoreExplosionDuration * kNuggetOpening));
}

void Planet::openNuggets() {
    auto& tweens = scene().service<eng::Tweens>();
    if (eng::Node* n = nugget1.get())
        tweens.rotateLocal(*n, eng::euler(0.0f, 0.0f, 90.0f), kNuggetSwing).ease(eng::Ease::InBounce);
    if (eng::Node* n = nugget2.get())
        tweens.rotateLocal(*n, eng::euler(0.0f, 0.0f, -90.0f), kNuggetSwing).ease(eng::Ease::InBounce);
    if (Price* tag = price.get()) {
        tweens.scale(tag->node(), eng::Vec3(kTagScale), kTagGrowth)
            .delay(kTagGrowthDelay)
            .onStart(eng::Callback<>::bind(this, &Planet::celebrate));
    } else {
        // With no tag there is no tween to carry the callback, so a routine with the same delay
        // keeps the celebration at the same moment.
        startRoutine(eng::Routine::after(kTagGrowthDelay, [this] { celebrate(); }));
    }
}

void Planet::celebrate() {
    if (eng::ParticleSystem* burst = confetti.get())
        burst->play();
    if (eng::ScreenImage* background = winBackgroundImage.get())
        background->setImage(winBackgroundTexture);
}

}  // namespace game
