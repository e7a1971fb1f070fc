#include <gtest/gtest.h>

#include "TestEngine.h"
#include "app/GameComponents.h"
#include "core/DataHandler.h"
#include "planet/StartAbovePlanet.h"

namespace game {
namespace {

// In the main scene the shop stand starts just over the level's planet, small or large: the first
// level's planet has one shell of radius 1.1, the largest (level 12) an outer shell of 5.5.
TEST(StartAbovePlanet, StandsItsHeightOverTheOutermostShellOfTheLevelsPlanet) {
    struct Case {
        int level;
        float radius;
    };
    for (Case c : {Case{0, 1.1f}, Case{11, 5.5f}}) {
        eng::TestEngine t(1.0 / 60.0, gameComponentRegistry());
        t.engine().loadSceneNow("Main");
        DataHandler::Instance()->SetData(DataType::Level, c.level);
        t.engine().loadSceneNow("Main");  // the level loader reads the stored level when it is created
        eng::Node* shop = t.scene().find("ShopPivot/Shop");
        ASSERT_NE(shop, nullptr);
        auto* placer = shop->getComponent<StartAbovePlanet>();
        ASSERT_NE(placer, nullptr);
        EXPECT_NEAR(placer->planetRadius(), c.radius, 1e-4f) << "level " << c.level;
        EXPECT_NEAR(shop->localPosition().y, c.radius + placer->height, 1e-4f) << "level " << c.level;
    }
}

}  // namespace
}  // namespace game
