#include "camera/universe/Universe.h"

#include <string>

#include "camera/universe/PlanetU.h"
#include "core/Constants.h"
#include "core/Hub.h"
#include "core/Util.h"
#include "engine/platform/Log.h"
#include "engine/scene/JsonFields.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Tweens.h"

namespace game {

void Universe::describe(eng::Fields& f) {
    f.field("universeCamera", universeCamera);
    f.field("solarSystem", solarSystem);
    f.field("background", background);
}

void Universe::start() {
    const std::string where = "Universe on " + node().path();
    if (eng::Node* hub = scene().find("Hub"))
        dataHandler_.assignFrom(*hub);
    if (!dataHandler_)
        throw eng::ContentError(where + " needs the DataHandler on the scene node Hub");
    if (!solarSystem)
        throw eng::ContentError(where + " needs its solarSystem");
    if (universeCamera)
        universeCamera->setActive(false);

    Hub::on(HubEvent::ContinueClick, HubCallback::bind(this, &Universe::OnContinueClick));

    layOutAroundCurrentPlanet();
    SetPlanets(false);

    if (dataHandler_->GetBool(DataType::FastBoot)) {
        solarSystem->setActive(false);
        return;
    }
    startRoutine(Util::Schedule(
        [this] {
            if (solarSystem)
                solarSystem->setActive(false);
        },
        Constants::UniverseTransitionDuration));
    revealFromBlack();
}

void Universe::layOutAroundCurrentPlanet() {
    PlanetU* current = iconAt(dataHandler_->GetInt(DataType::UniverseLevel));
    if (!current)
        return;
    // With the stored offset equal to minus the icon's local position, the icon lands on the origin,
    // where the level's planet stands, and its size becomes 2 × UniverseScale.
    float k = 2.0f * dataHandler_->GetFloat(DataType::UniverseScale) / current->node().localScale().x;
    solarSystem->setPosition(dataHandler_->GetVector3(DataType::UniverseOffset) * k);
    solarSystem->setLocalScale(eng::Vec3(k));
}

void Universe::revealFromBlack() {
    if (!background)
        return;
    // Black while the camera waits at the map's pose, then back to the scene's colour during its dive.
    const float transition = Constants::UniverseTransitionDuration;
    eng::Vec4 sceneColor = background->getColor();
    background->setColor(kBlack);
    tweenBackgroundTo(sceneColor, transition * 2.0f / 3.0f, transition / 3.0f);
}

void Universe::tweenBackgroundTo(const eng::Vec4& color, float duration, float delay) {
    eng::ScreenImage* image = background.get();
    scene()
        .service<eng::Tweens>()
        .to(
            *image, [image] { return image->getColor(); }, [image](eng::Vec4 c) { image->setColor(c); },
            color, duration)
        .delay(delay);
}

void Universe::SetPlanets(bool useArrow) {
    const int current = dataHandler_->GetInt(DataType::UniverseLevel);
    std::vector<PlanetU*> shown;
    solarSystem->getComponentsInChildren(shown);
    for (int i = 0; i < static_cast<int>(shown.size()); ++i) {
        shown[i]->SetDeleted(i < current);
        shown[i]->SetArrow(useArrow && i == current);
    }
}

void Universe::OnContinueClick(const std::any&) {
    PlanetU* next = iconAt(dataHandler_->GetInt(DataType::UniverseLevel));
    solarSystem->setActive(true);
    if (background)
        tweenBackgroundTo(kBlack, Constants::UniverseTransitionDuration, 0.0f);
    // Stored in the frame of the click, with the level loader's advance, so that one save holds the
    // whole move to the next level: a crash after it cannot leave the level moved on and the map not.
    if (next)
        dataHandler_->SetData(DataType::UniverseOffset, -next->node().localPosition());
    startRoutine(Util::Schedule([this] { SetPlanets(true); }, kPlanetsMarkDelay));
}

std::vector<PlanetU*> Universe::icons() const {
    std::vector<PlanetU*> all;
    if (solarSystem)
        solarSystem->getComponentsInChildren(all, true);
    return all;
}

PlanetU* Universe::iconAt(int index) const {
    std::vector<PlanetU*> all = icons();
    if (index >= 0 && index < static_cast<int>(all.size()))
        return all[index];
    eng::Log::error("The universe map has no planet icon " + std::to_string(index) + " (it has " +
                    std::to_string(all.size()) + ")");
    return nullptr;
}

}  // namespace game
