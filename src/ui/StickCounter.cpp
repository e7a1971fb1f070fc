#include "ui/StickCounter.h"

#include <algorithm>
#include <string>

#include "core/GameHandler.h"
#include "core/Hub.h"
#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/JsonFields.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Label.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UITween.h"
#include "mining/Player.h"
#include "shop/Shop.h"
#include "ui/DocumentElements.h"
#include "ui/audio/AudioHandler.h"

namespace game {

namespace {

// The hint stands on this point of the stand's sign (in the sign's own units, its top edge at 0.78).
constexpr float kHintOverSign = 0.95f;
// Kept this far (reference units) inside the screen's edges, so the line is read whole.
constexpr float kHintMarginX = 100.0f;
constexpr float kHintMarginBottom = 40.0f;
constexpr float kHintMarginTop = 230.0f;

}  // namespace

void StickCounter::describe(eng::Fields& f) {
    f.field("player", player);
    f.field("shop", shop);
    f.field("audio", audio);
    f.field("emptySound", emptySound);
    f.field("countColor", countColor);
    f.field("emptyColor", emptyColor);
    f.field("flashColor", flashColor);
    f.field("flashSeconds", flashSeconds);
    f.field("standHintSeconds", standHintSeconds);
}

void StickCounter::start() {
    const eng::Element& root = documentRoot(*this);
    stickPanel = &requiredElement<eng::Element>(*this, root, "StickPanel");
    stickLabel = &requiredElement<eng::Label>(*this, *stickPanel, "StickLabel");
    standHint = &requiredElement<eng::Label>(*this, root, "StandHint");
    standHint->setVisible(false);
    shown = -2;
    levelOver = false;
    Hub::on(HubEvent::CoreExplosionBegin, HubCallback::bind(this, &StickCounter::OnLevelEnded));
    Hub::on(HubEvent::LevelFailed, HubCallback::bind(this, &StickCounter::OnLevelEnded));
    Hub::on(HubEvent::ThrowDynamite, HubCallback::bind(this, &StickCounter::OnThrowDynamite));
    update();
}

// Once the level is won or lost there is nothing left to throw at: the victory and the universe map
// keep the screen for themselves.
void StickCounter::OnLevelEnded(const std::any&) {
    levelOver = true;
    standHintUntil = -1.0;
    standHint->setVisible(false);
    show(-1);
}

// The miner lets an order go when its pack is empty. The count shown is the one from before this tap
// (a stick taken by it is counted in the next frame), so a tap on the last stick is no empty tap.
void StickCounter::OnThrowDynamite(const std::any&) {
    if (shown != 0)
        return;
    ++emptyTaps_;
    flash();
    if (AudioHandler* sounds = audio ? audio->getComponent<AudioHandler>() : nullptr)
        sounds->playSound(emptySound);
    if (coinsCoverTheStand())
        standHintUntil = engine().clock().worldTime() + standHintSeconds;
}

void StickCounter::flash() {
    flashTween.kill();
    stickLabel->setTextColor(flashColor);
    flashTween =
        eng::UITween::textColor(scene().service<eng::Tweens>(), *this, *stickLabel, emptyColor, flashSeconds);
}

bool StickCounter::coinsCoverTheStand() const {
    const Shop* stand = shop ? shop->getComponent<Shop>() : nullptr;
    return stand && stand->currentMoney() >= stand->price;
}

bool StickCounter::standHintShown() const {
    return standHint && standHint->visible();
}

// Read every frame: sticks come and go through purchases, throws and the start of the level, and the
// count costs one look at the pack.
void StickCounter::update() {
    int sticks = sticksInPack();
    if (sticks != shown)
        show(sticks);
    if (standHintUntil >= 0.0 && (sticks != 0 || engine().clock().worldTime() >= standHintUntil))
        standHintUntil = -1.0;
    if (standHintUntil >= 0.0)
        placeStandHint();
    else if (standHint->visible())
        standHint->setVisible(false);
}

void StickCounter::placeStandHint() {
    eng::Camera* camera = eng::Camera::main(scene());
    if (!camera || !shop) {
        standHint->setVisible(false);
        return;
    }
    const Shop* stand = shop->getComponent<Shop>();
    if (!stand || !stand->button) {
        standHint->setVisible(false);
        return;
    }
    // Over the sign where the screen has room above it, otherwise hanging under the stand's foot.
    eng::Vec2 screen = engine().screenSize();
    eng::UILayout layout(screen);
    eng::Vec2 frame = layout.frameUnits();
    auto seen = [&](const eng::Vec3& world, eng::Vec2& units) {
        eng::Vec3 at = camera->worldToScreenPoint(world, screen);
        units = layout.toUnits(eng::Vec2(at.x, at.y));
        return at.z > 0.0f;
    };
    eng::Vec2 units;
    eng::Vec3 overSign(stand->button->localToWorld() * eng::Vec4(0.0f, kHintOverSign, 0.0f, 1.0f));
    bool above = seen(overSign, units) && units.y <= frame.y - kHintMarginTop;
    if (!above && !seen(shop->position(), units)) {
        standHint->setVisible(false);
        return;
    }
    standHint->setPivot(eng::Vec2(0.5f, above ? 0.0f : 1.0f));
    standHint->setLeft(std::clamp(units.x, kHintMarginX, frame.x - kHintMarginX));
    standHint->setBottom(std::clamp(units.y, kHintMarginBottom, frame.y - kHintMarginTop));
    standHint->setVisible(true);
}

int StickCounter::sticksInPack() const {
    if (levelOver || !GameHandler::UseDynamite)
        return -1;
    const Player* miner = Player::on(player);
    if (!miner || !miner->dynamiteTemplate)
        return -1;
    return static_cast<int>(miner->dynamitePackContent().size());
}

void StickCounter::show(int sticks) {
    shown = sticks;
    stickPanel->setDisplay(sticks < 0 ? eng::Display::None : eng::Display::Flex);
    if (sticks < 0)
        return;
    flashTween.kill();
    stickLabel->setText(std::to_string(sticks));
    stickLabel->setTextColor(sticks == 0 ? emptyColor : countColor);
}

}  // namespace game
