#include "planet/LevelLoader.h"

#include <algorithm>
#include <string>

#include "core/Hub.h"
#include "engine/math/Random.h"
#include "engine/platform/Log.h"
#include "engine/scene/JsonFields.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "shop/Price.h"

namespace game {

void LevelLoader::describe(eng::Fields& f) {
    f.field("generate", generate);
    f.field("fixedLevelId", fixedLevelId);
    f.field("levelData", levelData);
    f.field("initialPlanet", initialPlanet);
}

void LevelLoader::created() {
    if (!generate)
        return;
    // Comes before any change to the scene. Later code relies on it: clampToList() needs at least
    // one level, and drawLoopingLevel() needs one that may loop.
    requirePlayableList();
    // Hidden at once as well, so that the editing planet neither builds its shells in this frame nor
    // stands in the way of the first frame's collision queries before its removal.
    if (eng::Node* editingPlanet = initialPlanet.get()) {
        editingPlanet->setActive(false);
        scene().remove(*editingPlanet);
    }
    if (eng::Node* hub = scene().find("Hub"))
        dataHandler_.assignFrom(*hub);
    if (!dataHandler_)
        throw eng::ContentError("LevelLoader on " + node().path() +
                                " needs the DataHandler on the scene node Hub");
    // Kept for the error messages of clonePlanetAndPrice().
    playedLevel_ = levelToPlay();
    clonePlanetAndPrice(levelData[playedLevel_]);
}

void LevelLoader::start() {
    Hub::on(HubEvent::ContinueClick, HubCallback::bind(this, &LevelLoader::RemovePlanet));
    Hub::on(HubEvent::ContinueClick, HubCallback::bind(this, &LevelLoader::AdvanceLevel));
}

void LevelLoader::RemovePlanet(const std::any&) {
    // Nothing to remove when no planet was cloned, as with generate off.
    if (PlanetCreator* planet = currentPlanet_.get())
        scene().remove(planet->node());
}

void LevelLoader::AdvanceLevel(const std::any&) {
    // Without a level list of its own the scene plays its editing planet, which has no place in the
    // stored progress.
    if (!generate)
        return;
    DataHandler& data = store();
    const int count = static_cast<int>(levelData.size());
    // A negative stored level played level 0, so the one after it is 1.
    int next = std::max(data.GetInt(DataType::Level), 0) + 1;
    if (next > count - 1)
        next = drawLoopingLevel();
    data.SetData(DataType::Level, next);

    int universeLevel = data.GetInt(DataType::UniverseLevel);
    int universeSize = data.GetInt(DataType::UniverseSize);
    data.SetData(DataType::UniverseLevel, universeLevel + 1 < universeSize ? universeLevel + 1 : 0);

    data.SetData(DataType::UniverseScale, planetBuilderOf(next).univerScale);
}

void LevelLoader::requirePlayableList() const {
    const std::string where = "LevelLoader on " + node().path();
    if (levelData.empty())
        throw eng::ContentError(where + " has no levels to play");
    bool loops =
        std::any_of(levelData.begin(), levelData.end(), [](const LevelData& l) { return !l.noLooping; });
    if (!loops)
        throw eng::ContentError(where +
                                ": every level has noLooping on, so none could follow the last level; "
                                "turn noLooping off on at least one");
    // Every level is checked now, so that a spoiled one ends the run at start rather than when it comes up.
    for (int index = 0; index < static_cast<int>(levelData.size()); ++index) {
        planetBuilderOf(index);
        requirePriceTag(index);
    }
}

const PlanetCreator& LevelLoader::planetBuilderOf(int index) const {
    const eng::TemplateRef& planet = levelData[index].planet;
    const PlanetCreator* builder = planet ? planet.root()->getComponent<PlanetCreator>() : nullptr;
    if (!builder)
        throw eng::ContentError(
            "LevelLoader on " + node().path() + ": level " + std::to_string(index) +
            (planet ? "'s planet " + planet.name() + " has no PlanetCreator" : " has no planet"));
    return *builder;
}

void LevelLoader::requirePriceTag(int index) const {
    const eng::TemplateRef& price = levelData[index].price;
    if (!price || !price.root()->getComponent<Price>())
        throw eng::ContentError(
            "LevelLoader on " + node().path() + ": level " + std::to_string(index) +
            (price ? "'s price tag " + price.name() + " has no Price" : " has no price tag"));
}

int LevelLoader::levelToPlay() const {
    // A fixedLevelId of 0 or more overrides the stored level; a negative one leaves the choice to
    // the progress.
    if (fixedLevelId >= 0)
        return clampToList(fixedLevelId, "fixedLevelId");
    return clampToList(std::max(store().GetInt(DataType::Level), 0), "stored level");
}

// Checks the upper end only, so callers must pass a level of 0 or more. A list that has become
// shorter than the stored progress gives its last level and a logged error.
int LevelLoader::clampToList(int level, const char* what) const {
    const int last = static_cast<int>(levelData.size()) - 1;
    if (level <= last)
        return level;
    eng::Log::error(std::string("The ") + what + " " + std::to_string(level) + " is outside the " +
                    std::to_string(last + 1) + " levels; playing level " + std::to_string(last));
    return last;
}

int LevelLoader::drawLoopingLevel() const {
    // The list is known to hold a level without noLooping, so the draw ends.
    const int count = static_cast<int>(levelData.size());
    // Draws over the whole list and tries again on a noLooping level, so the looping levels stay
    // equally likely. The level just played may come again.
    int level = eng::Random::shared().range(0, count);
    while (levelData[level].noLooping)
        level = eng::Random::shared().range(0, count);
    return level;
}

// The templates were checked when the list was, and a clone carries what its template does.
void LevelLoader::clonePlanetAndPrice(const LevelData& level) {
    std::shared_ptr<eng::Node> planet = scene().instantiate(level.planet);
    currentPlanet_.assignFrom(*planet);
    std::shared_ptr<eng::Node> tag = scene().instantiate(level.price);
    currentPlanet_->SetPrice(*tag->getComponent<Price>());
}

DataHandler& LevelLoader::store() const {
    // Valid only once created() has found the handler, which it does with generate on;
    // AdvanceLevel() returns before this call otherwise.
    return *dataHandler_;
}

}  // namespace game
