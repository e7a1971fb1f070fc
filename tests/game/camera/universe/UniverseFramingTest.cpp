// The universe map as a player sees it once the play button shows: every planet of the stage and the sun
// whole in view on every phone, none of them under the play button, the coin count or anything else the
// overlay paints, whichever planet carries the bouncing arrow and however many are marked as won.

#include <gtest/gtest.h>

#include "TestEngine.h"
#include "app/GameComponents.h"
#include "camera/universe/Universe.h"
#include "core/DataHandler.h"
#include "core/Hub.h"
#include "engine/render/Camera.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIDocument.h"
#include "game/ScreenFootprint.h"

namespace game {
namespace {

constexpr int kIcons = 6;

TEST(UniverseFraming, EveryPlanetAndTheSunAreWholeAndClearOfTheOverlayOnEveryPhone) {
    eng::TestEngine t(1.0 / 60.0, gameComponentRegistry());
    t.engine().loadSceneNow("Main");
    t.step(30);
    Hub::emit(HubEvent::CoreExplosionBegin);
    t.step(220);  // the continue button shows 3.5 s after the win
    eng::Element& hud = t.scene().find("Canvas")->getComponent<eng::UIDocument>()->root();
    hud.find<eng::Button>("ContinueButton")->click();
    t.step(200);  // the flight out takes 1.5 s, the play button shows 3 s after continue
    eng::Camera* camera = eng::Camera::main(t.scene());
    Universe* universe = t.scene().find("Universe")->getComponent<Universe>();
    eng::Node* solarSystem = t.scene().find("Universe/SolarSystem");
    ASSERT_TRUE(camera && universe && solarSystem);
    std::vector<const eng::Node*> bodies;
    for (const auto& child : solarSystem->children())
        if (child->name().starts_with("Planet") || child->name() == "Sun")
            bodies.push_back(child.get());
    ASSERT_EQ(bodies.size(), kIcons + 1u) << "six planets and the sun";
    ASSERT_EQ(hud.find<eng::Element>("PlayButton")->display(), eng::Display::Flex);

    for (int next = 0; next < kIcons; ++next) {
        DataHandler::Instance()->SetData(DataType::UniverseLevel, next);
        universe->SetPlanets(true);
        for (int bounce : {0, 30}) {  // the arrow at either end of its bounce
            t.step(bounce);
            for (eng::Vec2 screen : phoneScreens()) {
                std::vector<OverlayPart> overlay = paintedOverlay(hud, screen);
                for (const eng::Node* body : bodies) {
                    SCOPED_TRACE(::testing::Message() << "arrow on " << next << ", " << body->name() << ", "
                                                      << screen.x << "x" << screen.y);
                    ScreenBox seen = screenFootprint(*body, *camera, screen);
                    EXPECT_TRUE(seen.insideScreen(screen, 0.01f * std::min(screen.x, screen.y))) << seen;
                    for (const ScreenBox& part : partFootprints(*body, *camera, screen))
                        for (const OverlayPart& over : overlay)
                            EXPECT_FALSE(part.overlaps(over.box)) << part << " under " << over.name;
                }
            }
        }
    }
}

}  // namespace
}  // namespace game
