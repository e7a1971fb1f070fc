/*
 * Helps a miner that has stood still with nothing to dig. update() decides whether help is due;
 * showHint() then looks for a block worth walking to and either slides a hand that way or, with no
 * such block, shows a line of advice. The search result is kept in target_ between searches, while
 * the hand is placed anew on every update. Throws and blasts push quietUntil forward, which holds
 * the hint back.
 */
#include "ui/StallHint.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/GameHandler.h"
#include "core/Hub.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Label.h"
#include "engine/ui/UILayout.h"
#include "mining/Block.h"
#include "mining/Player.h"
#include "ui/DocumentElements.h"
#include "ui/PauseMenu.h"

namespace game {

namespace {

// Lifts the tested capsule off the block it stands on, which would otherwise count as an obstacle
// itself.
constexpr float kRoomMargin = 0.03f;
// How much a unit of walking counts against a unit nearer the core when choosing where to point.
constexpr float kWalkWeight = 0.1f;
// The hand's stroke starts this far (world units) from the miner along the way to go, so it reads as a
// drag that way whether the block is on screen or round the planet.
constexpr float kDirectionProbe = 0.5f;

const eng::LayerMask& targetLayer() {
    static const eng::LayerMask mask = eng::PhysicsWorld::layerMask({"Target"});
    return mask;
}

}  // namespace

void StallHint::describe(eng::Fields& f) {
    f.field("player", player);
    f.field("stillSeconds", stillSeconds);
    f.field("slide", slide);
    f.field("strokeSeconds", strokeSeconds);
    f.field("searchRadius", searchRadius);
    f.field("candidates", candidates);
    f.field("searchEvery", searchEvery);
    f.field("quietAfterThrow", quietAfterThrow);
    f.field("quietAfterBlast", quietAfterBlast);
}

void StallHint::start() {
    const eng::Element& root = documentRoot(*this);
    hintHand = &requiredElement<eng::Element>(*this, root, "HintHand");
    hintText = &requiredElement<eng::Label>(*this, root, "HintText");
    hide();
    Hub::on(HubEvent::ThrowDynamite, HubCallback::bind(this, &StallHint::OnThrowDynamite));
    Hub::on(HubEvent::DynamiteExplosion, HubCallback::bind(this, &StallHint::OnDynamiteExplosion));
}

void StallHint::update() {
    Player* digger = Player::on(player);
    if (digger && !waits() && stuck(*digger))
        showHint(*digger);
    else if (shown_)
        hide();
}

bool StallHint::waits() const {
    if (engine().clock().worldTime() < quietUntil)
        return true;
    const PauseMenu* pause = getComponent<PauseMenu>();
    return pause && pause->panelShown();
}

void StallHint::OnThrowDynamite(const std::any&) {
    // The later time wins, so one event cannot cut short the quiet set by another: if a throw
    // asked for 15, a blast asking for 13 leaves 15.
    quietUntil = std::max(quietUntil, engine().clock().worldTime() + quietAfterThrow);
}

void StallHint::OnDynamiteExplosion(const std::any&) {
    quietUntil = std::max(quietUntil, engine().clock().worldTime() + quietAfterBlast);
}

// A miner that never moved yet has the tutorial hand; one that falls keeps counting as moving.
bool StallHint::stuck(Player& digger) {
    if (digger.gameEnded() || digger.throwing() || digger.lastMoved() == 0.0f)
        return false;
    float now = static_cast<float>(engine().clock().realtimeSinceStartup());
    // CanDig() comes last, so it is asked only once the miner has been still for long enough.
    return now - digger.lastMoved() >= stillSeconds && digger.CanDig() == nullptr;
}

void StallHint::showHint(Player& digger) {
    double now = engine().clock().worldTime();
    // Searching walks the whole scene, so it runs when the hint first appears, every searchEvery
    // seconds after that, and at once when the target is gone. A search that finds nothing also
    // waits for its next turn.
    if (!shown_ || now - searchedAt >= searchEvery || (target_ && target_->node().isRemoved())) {
        searchedAt = now;
        target_.reset();
        if (Block* found = nearestDiggableBlock(digger))
            target_ = std::static_pointer_cast<Block>(found->shared_from_this());
    }
    shown_ = true;
    if (Block* block = target_.get()) {
        hintText->setVisible(false);
        slideHand(digger, *block);
        return;
    }
    hintHand->setVisible(false);
    bool sticks = GameHandler::UseDynamite && !digger.dynamitePackContent().empty();
    hintText->setText(sticks ? "Stuck? Tap a block to blast a way" : "Stuck? Pause and restart the level");
    hintText->setVisible(true);
}

// Ranked by the way left to the core (the planet's centre), and among blocks as deep by the walk.
Block* StallHint::nearestDiggableBlock(Player& digger) {
    const eng::Vec3 at = digger.body->position();
    std::vector<Block*> blocks;
    scene().root().getComponentsInChildren(blocks);
    std::vector<std::pair<float, Block*>> near;
    for (Block* block : blocks) {
        if (!block->inner || !block->inner->activeInHierarchy() || block->node().isRemoved())
            continue;
        eng::Vec3 position = block->node().position();
        float distance = glm::distance(position, at);
        // The planet's centre is the origin, so the length is the depth left. A block at 10.0 and
        // 4 away scores 10.4; one at 10.2 and 1 away scores 10.3 and goes first. Lower is better.
        if (distance <= searchRadius)
            near.emplace_back(glm::length(position) + kWalkWeight * distance, block);
    }
    std::sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    int tried = 0;
    for (const auto& [score, block] : near) {
        if (block->IsBlocked())
            continue;
        if (roomAbove(*block, digger))
            return block;
        // Only blocks that failed the room test count here, which limits the physics queries per
        // search; blocked ones are passed over freely.
        if (++tried >= candidates)
            break;
    }
    return nullptr;
}

// The miner's capsule stood on the block's top, found by a ray down onto it from outside.
bool StallHint::roomAbove(const Block& block, const Player& digger) const {
    const eng::Collider* capsule = digger.sideCapsuleCollider.get();
    if (!capsule)
        return true;
    auto& physics = scene().service<eng::PhysicsWorld>();
    eng::Vec3 up = block.node().forward();
    // For a capsule 2 high the ray starts 3 above the block's centre and runs 4, ending 1 below
    // it. If it meets another block first, this one is covered and has no free top.
    eng::Vec3 from = block.node().position() + up * (capsule->height + 1.0f);
    auto top = physics.raycast(from, -up, capsule->height + 2.0f, targetLayer());
    if (!top || Block::ofShape(*top->collider) != &block)
        return false;
    float r = capsule->radius;
    eng::Vec3 feet = top->point + up * (r + kRoomMargin);
    // These are the centres of the capsule's end spheres. With height 2 and radius 0.5 they lie
    // 0.53 and 1.5 above the top. The max keeps the head from falling below the feet when the
    // capsule is no taller than it is wide.
    eng::Vec3 head = top->point + up * std::max(capsule->height - r, r + kRoomMargin);
    return physics.overlapCapsule(feet, head, r, targetLayer()).empty();
}

void StallHint::slideHand(Player& digger, Block& block) {
    eng::Camera* camera = eng::Camera::main(scene());
    if (!camera) {
        hintHand->setVisible(false);
        return;
    }
    // The way to go, laid on the ground at the miner.
    eng::Vec3 at = digger.body->position();
    eng::Vec3 up = glm::normalize(at);
    eng::Vec3 way = block.node().position() - at;
    // Takes out the part that points up or down, leaving the walk along the ground. A block
    // straight below leaves almost nothing, and normalizing that would give no usable direction,
    // so the hand is hidden.
    way -= up * glm::dot(way, up);
    if (glm::length(way) < 1e-4f) {
        hintHand->setVisible(false);
        return;
    }
    eng::Vec2 screen = engine().screenSize();
    eng::Vec3 from = camera->worldToScreenPoint(at, screen);
    eng::Vec3 towards = camera->worldToScreenPoint(at + glm::normalize(way) * kDirectionProbe, screen);
    eng::Vec2 direction(towards.x - from.x, towards.y - from.y);
    // A point behind the camera, or a way that runs straight along the view, gives no direction on
    // the screen.
    if (from.z <= 0.0f || glm::length(direction) < 1e-3f) {
        hintHand->setVisible(false);
        return;
    }
    direction = glm::normalize(direction);

    eng::UILayout layout(screen);
    eng::Vec2 start = layout.toUnits(eng::Vec2(from.x, from.y));
    float now = static_cast<float>(engine().clock().realtimeSinceStartup());
    float stroke = std::fmod(now, strokeSeconds) / strokeSeconds;
    // Starts fast and slows towards the end: halfway through the stroke the hand has covered 0.75
    // of the slide.
    float eased = 1.0f - (1.0f - stroke) * (1.0f - stroke);
    eng::Vec2 tip = start + direction * (slide * eased);
    hintHand->setLeft(tip.x);
    hintHand->setBottom(tip.y);
    hintHand->setVisible(true);
}

void StallHint::hide() {
    // Clearing shown_ makes the next showHint() search afresh instead of waiting out searchEvery.
    shown_ = false;
    target_.reset();
    hintHand->setVisible(false);
    hintText->setVisible(false);
}

}  // namespace game
