#pragma once
// The level loader of the main scene: puts the stored level's planet and price tag into the scene when
// it is created, and on continue removes the planet and moves the stored progress on (the next level,
// or past the last one a random level that may loop; the next planet of the universe stage; that
// planet's scale on the universe map).

#include <any>
#include <vector>

#include "core/DataHandler.h"
#include "engine/scene/Component.h"
#include "engine/scene/Refs.h"
#include "planet/LevelData.h"
#include "planet/PlanetCreator.h"

namespace game {

class LevelLoader : public eng::ComponentOf<LevelLoader> {
  public:
    static constexpr const char* kTypeName = "LevelLoader";

    // Off: the scene keeps its own planet and continue leaves the stored progress alone.
    bool generate = false;
    // 0 or more: always this level, whatever the stored one (which still advances on continue).
    int fixedLevelId = -1;
    // The levels in play order.
    std::vector<LevelData> levelData;
    // The planet placed in the scene for editing; removed when `generate` is on.
    eng::NodeRef initialPlanet;

    void describe(eng::Fields& f) override;
    // Throws eng::ContentError for a level list that cannot be played.
    void created() override;
    void start() override;

    // ContinueClick listeners, registered in this order.
    void RemovePlanet(const std::any& payload);
    void AdvanceLevel(const std::any& payload);

    // The builder of the planet this scene plays; nullptr with `generate` off or once removed.
    PlanetCreator* currentPlanet() const { return currentPlanet_.get(); }

  private:
    void requirePlayableList() const;
    // The builder on level `index`'s planet template; a level without one is a content fault.
    const PlanetCreator& planetBuilderOf(int index) const;
    void requirePriceTag(int index) const;
    int levelToPlay() const;
    int clampToList(int level, const char* what) const;
    int drawLoopingLevel() const;
    void clonePlanetAndPrice(const LevelData& level);
    DataHandler& store() const;

    eng::Ref<PlanetCreator> currentPlanet_;
    eng::Ref<DataHandler> dataHandler_;
    int playedLevel_ = -1;
};

}  // namespace game
