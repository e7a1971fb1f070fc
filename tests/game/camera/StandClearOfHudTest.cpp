/*
 * Runs the main scene afresh for each phone screen, two stored levels and eight walking
 * directions, and compares the shop sign's screen box with the boxes of the overlay's controls.
 * The miner is driven through two walks with a stop after each, and boxes are compared only on
 * sampled frames while the stand is open. Overlay parts are picked by name prefix, so renaming a
 * control in the layout drops it from the comparison.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "TestEngine.h"
#include "app/GameComponents.h"
#include "core/DataHandler.h"
#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Node.h"
#include "engine/ui/UIDocument.h"
#include "game/ScreenFootprint.h"
#include "mining/Player.h"
#include "shop/Shop.h"

namespace game {
namespace {

bool isControl(const std::string& name) {
    // Searching backwards from position 0 can match only at the start, so a name with a suffix
    // such as "PauseButtonIcon" counts too.
    for (const char* control : {"MoneyPanel", "StickPanel", "MuteButton", "PauseButton"})
        if (name.rfind(control, 0) == 0)
            return true;
    return false;
}

// Wherever the miner walks and stops while the stand is open, and so however the planet has turned
// under the camera, the stand's sign never lies under the overlay's counters and buttons on any phone.
TEST(ShopStandInMainScene, TheOpenStandsSignStaysClearOfTheOverlaysControlsWhereverTheMinerWalks) {
    for (eng::Vec2 screen : phoneScreens()) {
        for (int level : {0, 11}) {
            for (int heading = 0; heading < 8; ++heading) {
                SCOPED_TRACE(::testing::Message() << screen.x << "x" << screen.y << ", level " << level
                                                  << ", heading " << heading * 45);
                eng::TestEngine t(1.0 / 60.0, gameComponentRegistry());
                t.engine().setScreenSize(screen);
                t.engine().loadSceneNow("Main");
                // Stored between the two loads, so the second scene is the one built for this
                // level.
                DataHandler::Instance()->SetData(DataType::Level, level);
                t.engine().loadSceneNow("Main");
                t.step(40);
                auto& miner = *t.scene().find("Miner")->getComponent<Player>();
                auto& stand = *t.scene().find("ShopPivot/Shop")->getComponent<Shop>();
                eng::Node* sign = t.scene().find("ShopPivot/Shop/ButtonPivot/Button");
                eng::Camera* camera = eng::Camera::main(t.scene());
                eng::Element& hud = t.scene().find("Canvas")->getComponent<eng::UIDocument>()->root();
                ASSERT_TRUE(sign && camera);
                float angle = glm::radians(45.0f * heading);
                // Heading 0 drags along (0, 1) and heading 2, at 90 degrees, along (1, 0).
                eng::Vec2 drag(std::sin(angle), std::cos(angle));
                int checked = 0;
                int failures = 0;
                for (int frame = 0; frame < 220 && failures < 3; ++frame) {
                    // Frames 0-39 and 90-169 walk; 40-89 and 170-219 stand still.
                    bool walking = frame < 40 || (frame >= 90 && frame < 170);
                    if (walking)
                        miner.Move(drag * 0.1f);
                    t.step();
                    // Every third frame is sampled, at most 74 of the 220.
                    if (frame % 3 != 0 || stand.closed())
                        continue;
                    ScreenBox signBox = screenFootprint(*sign, *camera, screen);
                    for (const OverlayPart& over : paintedOverlay(hud, screen)) {
                        if (!isControl(over.name))
                            continue;
                        ++checked;
                        if (signBox.overlaps(over.box)) {
                            ++failures;
                            ADD_FAILURE() << "the sign under " << over.name << " at frame " << frame << ": "
                                          << signBox << " against " << over.box;
                        }
                    }
                }
                // Without this, a run in which nothing was compared would pass.
                EXPECT_GT(checked, 0) << "the stand never opened";
            }
        }
    }
}

}  // namespace
}  // namespace game
