/*
 * Answers the bot's questions about the current scene by casting physics rays and asking the UI,
 * and keeps no results of its own. A screen point becomes a camera ray that is tested against one
 * layer at a time, buttons or targets, and the aiming methods combine those tests with the block's
 * own state. Covered blocks are handled by casting outwards from the block itself instead of from
 * the camera. Questions about the whole planet go through the level loader, or through the shared
 * block cache if the constructor was given one.
 */
#include "autoplay/BotSight.h"

#include <algorithm>

#include "autoplay/PlanetBlocks.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UIScreen.h"
#include "mining/Block.h"
#include "planet/LevelLoader.h"
#include "planet/PlanetCreator.h"

namespace game {

namespace {

constexpr float kRayLength = 9999.0f;
// The grid of screen points a look over the whole view casts its rays through.
constexpr int kGridColumns = 12;
constexpr int kGridRows = 20;
// A press this close to an overlay button could catch it.
constexpr float kButtonClearance = 24.0f;
// Far more than any planet's shells stack: a bound, not a limit that is ever reached.
constexpr size_t kLongestCoverChain = 64;

}  // namespace

BotSight::BotSight(eng::Scene& scene, PlanetBlocks* known) : scene_(scene), known_(known) {}

bool BotSight::unbroken(const Block& block) {
    return block.currentHealth() > 0.0f && !block.wasExploded();
}

// The order of the tests matters: inner is checked for null before its active state is read.
bool BotSight::worthAiming(const Block& block) {
    return unbroken(block) && !block.beingBlown() && block.inner && block.inner->activeInHierarchy();
}

eng::Vec2 BotSight::screenSize() const {
    return scene_.engine().screenSize();
}

std::optional<eng::Vec2> BotSight::onScreen(const eng::Vec3& world, float margin) const {
    eng::Camera* camera = eng::Camera::main(scene_);
    if (!camera)
        return std::nullopt;
    eng::Vec3 screen = camera->worldToScreenPoint(world);
    eng::Vec2 size = screenSize();
    // A point behind the camera can still project to x and y inside the screen, so depth is tested
    // as well. With a margin of 40 on a screen 1080 wide, x may run from 40 to 1040, both
    // included.
    if (screen.z <= 0.0f || screen.x < margin || screen.y < margin || screen.x > size.x - margin ||
        screen.y > size.y - margin)
        return std::nullopt;
    return eng::Vec2(screen.x, screen.y);
}

std::optional<BotSight::Hit> BotSight::rayFromScreen(eng::Vec2 pixels, const char* layer) const {
    eng::Camera* camera = eng::Camera::main(scene_);
    if (!camera)
        return std::nullopt;
    eng::Ray ray = camera->screenPointToRay(pixels);
    // The mask holds a single layer, so shapes on other layers neither stop the ray nor show in
    // the result. Callers that care about buttons have to ask for them separately.
    auto hit = scene_.service<eng::PhysicsWorld>().raycast(ray.origin, ray.direction, kRayLength,
                                                           eng::layerMask({layer}));
    if (!hit)
        return std::nullopt;
    return Hit{hit->point, Block::ofShape(*hit->collider)};
}

bool BotSight::tapHitsButton(eng::Vec2 pixels) const {
    return rayFromScreen(pixels, "Button").has_value();
}

// Samples the press point itself and four points around it, left, right, above and below, each
// kButtonClearance pixels away.
bool BotSight::nearOverlayButton(eng::Vec2 pixels) const {
    auto& ui = scene_.service<eng::UIScreen>();
    for (eng::Vec2 offset :
         {eng::Vec2(0.0f), eng::Vec2(kButtonClearance, 0.0f), eng::Vec2(-kButtonClearance, 0.0f),
          eng::Vec2(0.0f, kButtonClearance), eng::Vec2(0.0f, -kButtonClearance)})
        if (ui.buttonAt(pixels + offset))
            return true;
    return false;
}

std::optional<BotSight::Aim> BotSight::aimAt(const eng::Vec3& world, float margin) const {
    auto at = onScreen(world, margin);
    // Buttons are ruled out first because the ray below sees only the Target layer and would pass
    // straight through one. The block in the result may be null or differ from the one aimed at,
    // so callers must compare it.
    if (!at || tapHitsButton(*at) || nearOverlayButton(*at))
        return std::nullopt;
    auto hit = rayFromScreen(*at, "Target");
    if (!hit)
        return std::nullopt;
    return Aim{*at, hit->point, hit->block};
}

std::optional<eng::Vec2> BotSight::deepestOpenBlockInView(float margin) const {
    eng::Vec2 size = screenSize();
    std::optional<eng::Vec2> best;
    float bestDepth = 0.0f;
    for (int row = 0; row < kGridRows; ++row) {
        for (int column = 0; column < kGridColumns; ++column) {
            // Rays go through the cell centres of the area inside the margin. With a width of 1200
            // and a margin of 60, the 12 columns run from x = 105 to x = 1095 in steps of 90.
            eng::Vec2 at(margin + (size.x - 2.0f * margin) * (column + 0.5f) / kGridColumns,
                         margin + (size.y - 2.0f * margin) * (row + 0.5f) / kGridRows);
            auto hit = rayFromScreen(at, "Target");
            if (!hit || !hit->block || !worthAiming(*hit->block))
                continue;
            // Depth is the distance from the world's origin, so a smaller value means a deeper
            // block.
            float depth = glm::length(hit->block->node().position());
            if ((!best || depth < bestDepth) && !tapHitsButton(at) && !nearOverlayButton(at) &&
                !hit->block->IsBlocked()) {
                best = at;
                bestDepth = depth;
            }
        }
    }
    return best;
}

// Searches breadth first: walked is both the queue and the record of blocks already seen, which
// keeps shared covers from appearing twice and stops loops. Direct covers therefore come before
// the covers of covers, an order uncoverTap relies on.
std::vector<Block*> BotSight::coverChain(const Block& block) const {
    auto& physics = scene_.service<eng::PhysicsWorld>();
    const eng::LayerMask targets = eng::layerMask({"Target"});
    std::vector<const Block*> walked{&block};
    std::vector<Block*> chain;
    for (size_t i = 0; i < walked.size() && chain.size() < kLongestCoverChain; ++i) {
        const Block& covered = *walked[i];
        // Each block's rays follow its own forward direction, not that of the block the search
        // began with.
        eng::Vec3 out = covered.node().forward();
        for (const eng::NodeRef& point : covered.rayPoints) {
            eng::Node* origin = point.get();
            auto hit = origin ? physics.raycast(origin->position(), out, kRayLength, targets) : std::nullopt;
            Block* cover = hit ? Block::ofShape(*hit->collider) : nullptr;
            if (!cover || std::find(walked.begin(), walked.end(), cover) != walked.end())
                continue;
            walked.push_back(cover);
            chain.push_back(cover);
        }
    }
    return chain;
}

std::optional<eng::Vec2> BotSight::uncoverTap(const Block& block, float margin) const {
    for (Block* cover : coverChain(block)) {
        if (!worthAiming(*cover) || cover->IsBlocked())
            continue;
        auto aim = aimAt(cover->node().position(), margin);
        // Another block may stand between the camera and this cover, so the tap counts only if the
        // ray meets the cover itself.
        if (aim && aim->block == cover)
            return aim->screen;
    }
    return std::nullopt;
}

std::optional<eng::Vec3> BotSight::groundInView() const {
    auto hit = rayFromScreen(screenSize() * 0.5f, "Target");
    if (!hit)
        return std::nullopt;
    return hit->point;
}

std::vector<Block*> BotSight::planetBlocks() const {
    eng::Node* loaderNode = scene_.find("LevelLoader");
    LevelLoader* loader = loaderNode ? loaderNode->getComponent<LevelLoader>() : nullptr;
    PlanetCreator* planet = loader ? loader->currentPlanet() : nullptr;
    // With a cache the planet is handed on even when it is null; without one, a null planet gives
    // an empty list.
    if (known_)
        return known_->of(planet);
    std::vector<Block*> blocks;
    if (planet)
        planet->node().getComponentsInChildren(blocks);
    return blocks;
}

int BotSight::unbrokenBlockCount() const {
    int count = 0;
    for (Block* block : planetBlocks())
        count += unbroken(*block);
    return count;
}

}  // namespace game
