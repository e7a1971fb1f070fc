#include <gtest/gtest.h>

#include "TestEngine.h"
#include "app/GameComponents.h"
#include "core/DataHandler.h"
#include "engine/render/Camera.h"
#include "engine/scene/Node.h"
#include "engine/ui/UIDocument.h"
#include "engine/ui/UILayout.h"
#include "game/ScreenFootprint.h"

namespace game {
namespace {

// Once the miner has landed and the stand has opened, the whole stand with its sign stands in view on
// every phone the game is framed for, clear of the screen's edges, and its sign reads upright: a stand
// placed off to the side is cut by a narrow screen, one placed towards the bottom shows its sign upside
// down. The levels' planets differ in size (radius 1.1 on the first, 5.5 on the last), so each is tried.
// The miner stands in view too, its face not hidden behind the stand, and neither lies under the overlay.
TEST(ShopStandInMainScene, TheWholeStandAndTheMinerAreInViewAndTheSignUprightOnEveryPhone) {
    for (int level : {0, 5, 11}) {
        eng::TestEngine t(1.0 / 60.0, gameComponentRegistry());
        t.engine().loadSceneNow("Main");
        DataHandler::Instance()->SetData(DataType::Level, level);
        t.engine().loadSceneNow("Main");  // the level loader reads the stored level when it is created
        t.step(180);
        eng::Node* stand = t.scene().find("ShopPivot/Shop");
        eng::Node* button = t.scene().find("ShopPivot/Shop/ButtonPivot/Button");
        eng::Node* miner = t.scene().find("Miner/Body");
        ASSERT_TRUE(stand && button && miner);
        eng::Camera* camera = eng::Camera::main(t.scene());
        ASSERT_NE(camera, nullptr);
        eng::Element& hud = t.scene().find("Canvas")->getComponent<eng::UIDocument>()->root();

        for (eng::Vec2 screen : phoneScreens()) {
            SCOPED_TRACE(::testing::Message() << "level " << level << ", " << screen.x << "x" << screen.y);
            float margin = 0.02f * std::min(screen.x, screen.y);
            ScreenBox standBox = screenFootprint(*stand, *camera, screen);
            EXPECT_TRUE(standBox.insideScreen(screen, margin)) << standBox;
            ScreenBox minerBox = screenFootprint(*miner, *camera, screen);
            EXPECT_TRUE(minerBox.insideScreen(screen, margin));
            ScreenBox signBox = screenFootprint(*button, *camera, screen);
            EXPECT_FALSE(signBox.overlaps(minerBox)) << "the sign hides the miner";
            // The hand swings over the planet below the miner on purpose.
            for (const OverlayPart& over : paintedOverlay(hud, screen)) {
                if (over.name == "TutorialHand")
                    continue;
                EXPECT_FALSE(standBox.overlaps(over.box)) << "the stand under " << over.name;
                EXPECT_FALSE(minerBox.overlaps(over.box)) << "the miner under " << over.name;
            }

            eng::Vec3 centre = camera->worldToScreenPoint(button->position(), screen);
            eng::Vec3 top =
                camera->worldToScreenPoint(button->position() + button->rotation() * eng::kUp * 0.3f, screen);
            eng::Vec2 up{top.x - centre.x, top.y - centre.y};
            EXPECT_GT(up.y, 2.0f * std::abs(up.x)) << "the sign is tilted or upside down";
        }
    }
}

// The tutorial hand invites the first drag from under the miner, who stands at the middle of the screen
// on a wide screen as on a tall one: its swing passes under the miner on every phone.
TEST(TutorialHandInMainScene, SwingsUnderTheMinerOnEveryPhone) {
    eng::TestEngine t(1.0 / 60.0, gameComponentRegistry());
    t.engine().loadSceneNow("Main");
    t.step(30);
    eng::Camera* camera = eng::Camera::main(t.scene());
    eng::Node* miner = t.scene().find("Miner/Body");
    eng::Element& hud = t.scene().find("Canvas")->getComponent<eng::UIDocument>()->root();
    eng::Element* hand = hud.find<eng::Element>("TutorialHand");
    ASSERT_TRUE(camera && miner && hand);
    ASSERT_TRUE(hand->visible());

    for (eng::Vec2 screen : phoneScreens()) {
        SCOPED_TRACE(::testing::Message() << screen.x << "x" << screen.y);
        ScreenBox swing;
        for (int frame = 0; frame < 90; ++frame) {  // one swing there and back
            t.step();
            eng::UILayout(screen).apply(hud);
            const eng::ScreenRect& at = hand->screenRect();
            swing.add(0.5f * (at.min + at.max));
        }
        ScreenBox body = screenFootprint(*miner, *camera, screen);
        float middle = 0.5f * (body.min.x + body.max.x);
        EXPECT_LT(swing.min.x, middle) << "swing " << swing << ", miner " << body;
        EXPECT_GT(swing.max.x, middle) << "swing " << swing << ", miner " << body;
        EXPECT_LT(swing.max.y, body.min.y) << "below the miner";
    }
}

}  // namespace
}  // namespace game
