/*
 * Builds the table of component types that a scene can be assembled from. The engine's own types
 * go in through one call, then the game's types one by one, and the filled registry is handed back
 * by value. GameRunner::prepare passes it to the Engine's constructor, so the list is complete
 * before SceneLoading starts on the scene.
 */
#include "app/GameComponents.h"

#include "camera/CameraHandler.h"
#include "camera/universe/PlanetU.h"
#include "camera/universe/Universe.h"
#include "camera/victory/Planet.h"
#include "core/DataHandler.h"
#include "core/GameHandler.h"
#include "core/Hub.h"
#include "input/TouchHandler.h"
#include "mining/AnimationEventProxy.h"
#include "mining/Block.h"
#include "mining/Body.h"
#include "mining/ColliderParent.h"
#include "mining/Drill.h"
#include "mining/DrillManager.h"
#include "mining/Dynamite.h"
#include "mining/Player.h"
#include "mining/Ufo.h"
#include "planet/ArcOverPlanet.h"
#include "planet/LevelLoader.h"
#include "planet/PlanetCreator.h"
#include "planet/Resource.h"
#include "planet/ResourceCreator.h"
#include "planet/StartAbovePlanet.h"
#include "shop/FloatButton.h"
#include "shop/GroundGlow.h"
#include "shop/Item.h"
#include "shop/ItemHandler.h"
#include "shop/Price.h"
#include "shop/Shop.h"
#include "shop/ShopUI.h"
#include "shop/SignClearance.h"
#include "ui/AimPreview.h"
#include "ui/FirstSteps.h"
#include "ui/HubEventScript.h"
#include "ui/Menu.h"
#include "ui/MuteToggle.h"
#include "ui/PauseMenu.h"
#include "ui/SaveFailureNotice.h"
#include "ui/StallHint.h"
#include "ui/StickCounter.h"
#include "ui/Ui.h"
#include "ui/audio/AudioHandler.h"
#include "ui/audio/HapticCues.h"
#include "ui/audio/SoundCues.h"
#include "ui/effects/BlastReach.h"
#include "ui/effects/CoinPopups.h"
#include "ui/effects/EffectHandler.h"

namespace game {

// Nothing here finds types by itself: a new game component needs its header included above and an
// add line below.
eng::ComponentRegistry gameComponentRegistry() {
    eng::ComponentRegistry registry;
    eng::registerEngineComponents(registry);
    registry.add<Hub>();
    // GameRunner's applySwitches sets fields of this type and of GameHandler through the strings
    // "DataHandler" and "GameHandler", which the compiler cannot check, so a rename has to be
    // carried over there by hand.
    registry.add<DataHandler>();
    registry.add<GameHandler>();
    registry.add<TouchHandler>();
    registry.add<Block>();
    registry.add<ColliderParent>();
    registry.add<Dynamite>();
    registry.add<DrillManager>();
    registry.add<Drill>();
    registry.add<Ufo>();
    registry.add<Price>();
    registry.add<Shop>();
    registry.add<FloatButton>();
    registry.add<GroundGlow>();
    registry.add<ItemHandler>();
    registry.add<Item>();
    registry.add<ShopUI>();
    registry.add<CameraHandler>();
    registry.add<Planet>();
    registry.add<Universe>();
    registry.add<PlanetU>();
    // AutoplayBot looks for this type on the node "Miner" and plays by bombing the column when it
    // finds none.
    registry.add<Player>();
    registry.add<Body>();
    registry.add<AnimationEventProxy>();
    registry.add<Resource>();
    registry.add<ResourceCreator>();
    registry.add<PlanetCreator>();
    registry.add<LevelLoader>();
    registry.add<StartAbovePlanet>();
    registry.add<ArcOverPlanet>();
    registry.add<EffectHandler>();
    registry.add<AudioHandler>();
    registry.add<SoundCues>();
    registry.add<HapticCues>();
    registry.add<CoinPopups>();
    registry.add<BlastReach>();
    registry.add<AimPreview>();
    registry.add<MuteToggle>();
    registry.add<SaveFailureNotice>();
    registry.add<PauseMenu>();
    registry.add<StickCounter>();
    registry.add<StallHint>();
    registry.add<SignClearance>();
    registry.add<FirstSteps>();
    registry.add<Ui>();
    registry.add<Menu>();
    registry.add<HubEventScript>();
    // The registry is a local with no shared state behind it in this function, so each call builds
    // a fresh one for its caller to own.
    return registry;
}

}  // namespace game
