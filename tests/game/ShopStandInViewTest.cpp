#include <gtest/gtest.h>

#include "TestEngine.h"
#include "app/GameComponents.h"
#include "core/DataHandler.h"
#include "engine/render/Camera.h"
#include "engine/scene/Node.h"

namespace game {
namespace {

// On a phone held upright the stand must show its button once the miner has landed and the stand has
// opened, and its sign must read upright: a stand placed off to the side is cut off by the narrow screen,
// and one placed towards the bottom shows its sign upside down. The levels' planets differ in size
// (radius 1.1 on the first, 5.5 on the last), and the stand must stand in view on each.
TEST(ShopStandInMainScene, ButtonIsOnScreenAndUprightOnSmallAndLargePlanets) {
    const eng::Vec2 screen{540.0f, 960.0f};
    for (int level : {0, 5, 11}) {
        eng::TestEngine t(1.0 / 60.0, gameComponentRegistry());
        t.engine().setScreenSize(screen);
        t.engine().loadSceneNow("Main");
        DataHandler::Instance()->SetData(DataType::Level, level);
        t.engine().loadSceneNow("Main");  // the level loader reads the stored level when it is created
        t.step(180);
        eng::Node* button = t.scene().find("ShopPivot/Shop/ButtonPivot/Button");
        ASSERT_NE(button, nullptr);
        eng::Camera* camera = eng::Camera::main(t.scene());
        ASSERT_NE(camera, nullptr);

        eng::Vec3 centre = camera->worldToScreenPoint(button->position(), screen);
        EXPECT_GT(centre.z, 0.0f) << "level " << level;
        EXPECT_GT(centre.x, 0.1f * screen.x) << "level " << level;
        EXPECT_LT(centre.x, 0.9f * screen.x) << "level " << level;
        EXPECT_GT(centre.y, 0.1f * screen.y) << "level " << level;
        EXPECT_LT(centre.y, 0.9f * screen.y) << "level " << level;

        eng::Vec3 top =
            camera->worldToScreenPoint(button->position() + button->rotation() * eng::kUp * 0.3f, screen);
        eng::Vec2 up{top.x - centre.x, top.y - centre.y};
        EXPECT_GT(up.y, 2.0f * std::abs(up.x)) << "level " << level << ": the sign is tilted or upside down";
    }
}

}  // namespace
}  // namespace game
