/*
 * Spawns block templates in a small simulated game, hits or taps them, steps the clock and checks
 * what they show, send and become. Orders, payments and the core's explosion leave a block as hub
 * events, which the tests read back by count and last payload. Hits, taps and broken cores act at
 * once, so their results are checked without a step, while lapsing flags, removal and flight need
 * time and are bracketed by waits just short of and just past the expected moment. A spawned block
 * gets one step before the test acts on it. The tap mode is a static flag shared by the whole
 * program, so tests that tap set it first.
 */
#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <string>
#include <vector>

#include "core/GameHandler.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/Content.h"
#include "game/BlockGame.h"
#include "mining/Player.h"
#include "ui/effects/CoinPopups.h"
#include "ui/effects/EffectHandler.h"

namespace game {
namespace {

using eng::Vec3;

// Two tests loop over this list, so a template added here has its layout checked and must also
// crack before it breaks.
const char* const kBlockTemplates[] = {"blocks/HexGrass",   "blocks/PentaGrass",   "blocks/HexSoil",
                                       "blocks/PentaSoil",  "blocks/HexStone",     "blocks/PentaStone",
                                       "blocks/HexCrystal", "blocks/PentaCrystal", "blocks/HexMagma",
                                       "blocks/PentaMagma", "blocks/Core"};

// An unset reference counts as not shown. Only the node's own flag is asked: after a killing hit
// an uncracked block's model still counts as shown although its inner part is switched off.
bool shows(const eng::NodeRef& ref) {
    return ref && ref->activeSelf();
}

// The block templates keep the layout that taps, digging, blasts and resource placement rely on.
TEST(Block, TemplatesHaveTheirShapesTwoLevelsDownAndRayPointsThatMissThemselves) {
    for (const char* name : kBlockTemplates) {
        SCOPED_TRACE(name);
        // Each template gets its own game, so the shapes of one can neither catch the ray meant
        // for another nor cover it.
        BlockGame game;
        Block& block = game.spawnBlock(name);
        game.step();
        eng::Node& root = block.node();
        EXPECT_TRUE(shows(block.model));
        ASSERT_TRUE(block.brokenModel);
        EXPECT_FALSE(block.brokenModel->activeSelf());
        ASSERT_TRUE(block.inner);
        EXPECT_EQ(block.inner->parent(), &root);
        ASSERT_TRUE(block.destoryEffect);
        EXPECT_FALSE(block.destoryEffect->isPlaying());
        EXPECT_EQ(block.currentHealth(), block.initialHealth);

        std::vector<eng::Collider*> shapes;
        root.getComponentsInChildren(shapes);
        ASSERT_FALSE(shapes.empty());
        // The inner part is a direct child of the root. A shape below it whose grandparent is the
        // root must therefore be the inner part's direct child, at neither more nor less depth.
        for (eng::Collider* shape : shapes) {
            EXPECT_EQ(shape->layer, "Target");
            ASSERT_NE(shape->node().parent(), nullptr);
            EXPECT_EQ(shape->node().parent()->parent(), &root);
            EXPECT_TRUE(shape->node().isDescendantOf(*block.inner));
        }

        // A tap's ray from outside finds the block through the grandparent of the shape it hits.
        auto& physics = game.scene().service<eng::PhysicsWorld>();
        // A default spawn puts the block 5 units out on the z axis, so a ray from z = 30 straight
        // down that axis has to meet it from outside.
        auto hit =
            physics.raycast({0.0f, 0.0f, 30.0f}, {0.0f, 0.0f, -1.0f}, 9999.0f, eng::layerMask({"Target"}));
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->collider->node().parent()->parent()->getComponent<Block>(), &block);

        // Asked first while the block is alone: its own shapes are on the layer that covers are
        // found on, so a ray point that hit its own block would show here as blocked. The second
        // block then goes 2.5 units further out on the same axis and has to count without another
        // step.
        EXPECT_FALSE(block.IsBlocked());
        game.spawnBlock("blocks/HexGrass", 7.5f);
        EXPECT_EQ(block.IsBlocked(), !block.isCore) << "the core has no ray points and is never blocked";
    }
}

// Every ray point looks for a cover, not only the first: a pebble over any one of them blocks the block,
// and one beside them all does not.
TEST(Block, APebbleOverAnyOneRayPointBlocksIt) {
    // The value -1 is the control run with no ray point covered; 0 to 3 pick the ray point that
    // the pebble goes over.
    for (int covered = -1; covered < 4; ++covered) {
        SCOPED_TRACE(covered < 0 ? std::string("beside every ray") : "over ray " + std::to_string(covered));
        BlockGame game;
        Block& block = game.spawnBlock("blocks/HexGrass");
        ASSERT_EQ(block.rayPoints.size(), 4u);
        Vec3 under = covered < 0 ? Vec3(2.0f, 2.0f, 0.0f) : block.rayPoints[covered]->position();
        auto pebble = game.scene().createNode("Pebble");
        // The ray points are read in world space, so the offset is taken along the block's outward
        // axis in world space too. The box is tiny so that it covers one ray and not its
        // neighbours.
        pebble->setPosition(under + block.node().forward() * 2.0f);
        pebble->attach(eng::Collider::box(Vec3(0.05f), "Target"));
        game.step();
        EXPECT_EQ(block.IsBlocked(), covered >= 0);
    }
}

// The three lists run in parallel with one entry per hit, and the flags tell what is expected
// right after that hit. There must be at least one hit, since the first hit and the last destroyed
// flag are read without a check.
struct DamageCase {
    float initialHealth;
    std::vector<float> hits;
    std::vector<bool> destroyed;
    std::vector<bool> broken;
};

TEST(Block, DamageBreaksTheLookBelowHalfAndDestroysAtZero) {
    const DamageCase cases[] = {
        {2.0f, {2.0f}, {true}, {false}},                      // one pickaxe hit; exactly 0 breaks it
        {4.0f, {2.0f, 2.0f}, {false, true}, {false, false}},  // exactly half stays intact
        {4.0f, {2.5f}, {false}, {true}},                      // below half looks broken
        {4.0f, {1.0f, 1.5f, 1.0f}, {false, false, false}, {false, true, true}},
        {4.0f, {9.0f}, {true}, {false}},  // all at once never shows the broken look
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "initialHealth " << c.initialHealth << ", first hit " << c.hits[0]);
        BlockGame game;
        Block& block = game.spawnBlock();
        // Set before the first step, so that the hits start from this strength and not from the
        // template's.
        block.initialHealth = c.initialHealth;
        game.step();
        for (size_t i = 0; i < c.hits.size(); ++i) {
            EXPECT_EQ(block.DoDamage(c.hits[i]), c.destroyed[i]) << "hit " << i;
            EXPECT_EQ(shows(block.brokenModel), c.broken[i]) << "hit " << i;
            // The two looks are swapped, so exactly one is on after each hit. A killing hit leaves
            // both flags as they were, which is why a block of 4 hit for 2 and 2 ends with its
            // intact model still flagged on.
            EXPECT_EQ(shows(block.model), !c.broken[i]) << "hit " << i;
        }
        // Destruction hides the block through its inner part, whichever look was on.
        EXPECT_EQ(shows(block.inner), !c.destroyed.back());
    }
}

TEST(Block, ADestroyedBlockPlaysItsEffectLeavesEveryQueryAndGoesASecondLater) {
    BlockGame game;
    // The upper block lies 1.1 units further out on the same axis and covers the lower one until
    // it breaks.
    Block& lower = game.spawnBlock("blocks/HexStone", 5.0f);
    Block& upper = game.spawnBlock("blocks/HexGrass", 6.1f);
    game.step();
    ASSERT_TRUE(lower.IsBlocked());

    ASSERT_TRUE(upper.DoDamage(2.0f));
    double brokenAt = game.time();
    EXPECT_TRUE(upper.destoryEffect->isPlaying());
    // No step has run since the hit, so the cover must be gone as part of the damage call and not
    // when the node is removed a second later.
    EXPECT_FALSE(lower.IsBlocked()) << "the broken block's shapes went with its inner part";
    EXPECT_EQ(game.count(HubEvent::MoneyUpdate), 0) << "a block without a resource pays nothing";

    game.stepUntil(brokenAt, 0.95);
    EXPECT_FALSE(upper.node().isRemoved());
    // Holding the node lets its removed state be read after the scene has let go of it; the block
    // reference must not be used from then on.
    auto keep = upper.node().shared_from_this();
    game.stepUntil(brokenAt, 1.05);
    EXPECT_TRUE(keep->isRemoved());
}

// A block the pickaxe needs more than one hit for shows its cracks before the hit that breaks it, so
// every hit that leaves it standing is seen to do something.
TEST(Block, EveryTemplateThatTakesMoreThanOneHitCracksBeforeItBreaks) {
    BlockGame game;
    // Taken from the miner's template, so that a change to the miner's damage is tested against
    // every block here.
    const float digDamage =
        game.engine().content().loadTemplate("miner/Miner").root()->getComponent<Player>()->digDamage;
    for (const char* name : kBlockTemplates) {
        SCOPED_TRACE(name);
        Block& block = game.spawnBlock(name);
        game.step();
        int hits = 1;
        bool cracked = false;
        // The count starts at 1 for the hit that ends the loop, and the body runs only for hits
        // survived. With strength 5 and damage 2 the block goes 5, 3, 1 and breaks: 3 hits,
        // cracked at 1. A strength of exactly twice the damage fails this test, because the first
        // hit leaves exactly half, which still looks intact. The limit of 20 ends the loop for a
        // block that cannot be broken.
        while (!block.DoDamage(digDamage) && hits < 20) {
            ++hits;
            cracked = cracked || shows(block.brokenModel);
        }
        EXPECT_EQ(cracked, hits > 1) << hits << " hits";
        game.step(70);  // the broken block goes
    }
}

// The chunks come from the scene's pool, not from each of the planet's many blocks, and spray out
// of the hole along the block's outward axis.
TEST(Block, ABreakingBlockThrowsTheChunksOfItsKindFromTheScenesPool) {
    BlockGame game;
    auto effects = game.scene().createNode("Effects");
    auto& handler = effects->addComponent<EffectHandler>();
    // The pool is described before the first step, and it must hold the kind that the stone block
    // names as its break effect, as the assertion below makes sure.
    handler.effects = {
        {EffectType::StoneChunks, game.engine().content().loadTemplate("effects/StoneChunks"), 2}};
    // A quarter turn about y takes the forward axis from +z to +x, matching the block's place at x
    // = 5. A burst that ignored the block's rotation would still point along z and fail the
    // direction check.
    eng::Quat tilted = eng::euler(0.0f, 90.0f, 0.0f);
    Block& block = *game.spawn("blocks/HexStone", {5.0f, 0.0f, 0.0f}, tilted).getComponent<Block>();
    game.step();
    ASSERT_EQ(block.breakEffect, static_cast<int>(EffectType::StoneChunks));
    // The pooled system is fetched before the hit, so the later checks prove that this very
    // instance was moved and played rather than a new one made.
    eng::ParticleSystem* chunks = handler.pool(EffectType::StoneChunks).at(0);
    EXPECT_FALSE(chunks->isPlaying());

    block.DoDamage(100.0f);
    EXPECT_TRUE(chunks->isPlaying());
    EXPECT_GT(chunks->particleCount(), 0u);
    EXPECT_NEAR(glm::distance(chunks->node().position(), Vec3(5.0f, 0.0f, 0.0f)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::dot(chunks->node().forward(), Vec3(1.0f, 0.0f, 0.0f)), 1.0f, 1e-4f);
}

TEST(Block, ABlockedBlockIgnoresDamageAndKeepsItsDrillingTime) {
    BlockGame game;
    Block& lower = game.spawnBlock("blocks/HexSoil", 5.0f);
    game.spawnBlock("blocks/HexGrass", 6.05f);
    game.step(3);
    // Read just before the refused hit, so that a hit which restarts the drilling time despite
    // being refused is noticed.
    float since = lower.drillingSince();
    EXPECT_FALSE(lower.DoDamage(5.0f));
    EXPECT_FALSE(lower.CanDig());
    EXPECT_EQ(lower.currentHealth(), lower.initialHealth);
    EXPECT_FALSE(lower.drilling());
    EXPECT_EQ(lower.drillingSince(), since);
}

TEST(Block, DamageRaisesTheDrillingFlagForThreeTenthsOfASecond) {
    BlockGame game;
    Block& block = game.spawnBlock("blocks/HexStone");
    game.step();
    // Until then (and again after) the block has no per-frame work.
    size_t idle = game.scene().updatingCount();
    block.DoDamage(1.0f);
    double hitAt = game.time();
    EXPECT_TRUE(block.drilling());
    EXPECT_EQ(game.scene().updatingCount(), idle + 1);
    game.stepUntil(hitAt, 0.29);
    EXPECT_TRUE(block.drilling());
    game.stepUntil(hitAt, 0.32);
    EXPECT_FALSE(block.drilling());
    EXPECT_EQ(game.scene().updatingCount(), idle);
}

TEST(Block, DrillModeTapsOrderOneDrillPerThreeTenthsAndNoneOnceDynamiteWasOrdered) {
    BlockGame game;
    Block& block = game.spawnBlock();
    game.step();
    GameHandler::UseDynamite = false;

    // The tap is off centre on purpose: a drill order carries the block's own position, (0, 0, 5),
    // and not the tapped point. A dynamite order further down keeps the point as tapped.
    block.OnClick({0.1f, 0.0f, 5.5f});
    double tapAt = game.time();
    ASSERT_EQ(game.count(HubEvent::CreateDrill), 1);
    // The cast needs the exact payload type and throws on any other, so a sender that changes its
    // type fails here.
    auto order = std::any_cast<DrillOrder>(game.last(HubEvent::CreateDrill)->payload);
    EXPECT_EQ(order.position, Vec3(0.0f, 0.0f, 5.0f));
    EXPECT_NEAR(glm::distance(order.up, Vec3(0.0f, 0.0f, 1.0f)), 0.0f, 1e-6f);
    EXPECT_EQ(order.block.get(), &block);

    game.stepUntil(tapAt, 0.2);
    block.OnClick({0.0f, 0.0f, 5.5f});
    EXPECT_EQ(game.count(HubEvent::CreateDrill), 1) << "a second tap within 0.3 s";
    game.stepUntil(tapAt, 0.35);
    block.OnClick({0.0f, 0.0f, 5.5f});
    EXPECT_EQ(game.count(HubEvent::CreateDrill), 2);

    GameHandler::UseDynamite = true;
    // No time has passed since the second drill order, so this also shows that the 0.3 s limit
    // between drills does not hold dynamite back.
    block.OnClick({0.2f, 0.1f, 5.5f});
    ASSERT_EQ(game.count(HubEvent::ThrowDynamite), 1);
    auto stick = std::any_cast<DynamiteOrder>(game.last(HubEvent::ThrowDynamite)->payload);
    EXPECT_EQ(stick.point, Vec3(0.2f, 0.1f, 5.5f));
    EXPECT_NEAR(glm::distance(stick.up, Vec3(0.0f, 0.0f, 1.0f)), 0.0f, 1e-6f);

    GameHandler::UseDynamite = false;
    // Waits until the 0.3 s limit from the last drill order is over, so that the refusal below can
    // only come from the dynamite.
    game.step(120);
    block.OnClick({0.0f, 0.0f, 5.5f});
    EXPECT_EQ(game.count(HubEvent::CreateDrill), 2) << "a block under dynamite takes no drill";
}

TEST(Block, ABlockedBlockTakesDynamiteButNoDrill) {
    BlockGame game;
    Block& lower = game.spawnBlock("blocks/HexSoil", 5.0f);
    game.spawnBlock("blocks/HexGrass", 6.05f);
    game.step();
    GameHandler::UseDynamite = false;
    lower.OnClick({0.0f, 0.0f, 5.5f});
    EXPECT_EQ(game.count(HubEvent::CreateDrill), 0);
    // The same covered block is tapped again at the same point; only the mode differs, so being
    // covered stops drills alone.
    GameHandler::UseDynamite = true;
    lower.OnClick({0.0f, 0.0f, 5.5f});
    EXPECT_EQ(game.count(HubEvent::ThrowDynamite), 1);
}

// The coins come with a "+N" that rises out of the block, fades and goes.
TEST(Block, AResourcePaysItsValueOnTopOfTheStoredCoinsAndShowsItRisingFromTheBlock) {
    BlockGame game;
    auto& popups = game.scene().createNode("Popups")->addComponent<CoinPopups>();
    popups.labelTemplate = game.engine().content().loadTemplate("effects/CoinLabel");
    Block& block = game.spawnBlock();
    auto gold = game.scene().createNode("Gold", &block.node());
    auto& resource = gold->addComponent<Resource>();
    resource.value = 10;
    resource.model = gold->createChild("Model");
    auto sparkle = gold->createChild("Sparkle");
    auto& effect = sparkle->addComponent<eng::ParticleSystem>();
    effect.playOnStart = false;
    resource.destroyEffect = sparkle->getShared<eng::ParticleSystem>();
    // The block pays through this reference; being the block's child node is not what links the
    // resource to it.
    block.resource = gold->getShared<Resource>();
    game.step();
    game.store().SetData(DataType::Coins, 95);

    ASSERT_TRUE(block.DoDamage(2.0f));
    ASSERT_EQ(game.count(HubEvent::MoneyUpdate), 1);
    // The event carries the new total, 95 + 10 = 105, while the label shows only the gain.
    EXPECT_EQ(std::any_cast<int>(game.last(HubEvent::MoneyUpdate)->payload), 105);
    EXPECT_TRUE(effect.isPlaying());
    EXPECT_FALSE(resource.model->activeSelf());

    // Searches the whole scene afresh on each call, so the first check also proves that there is
    // no other text, and the last one that the label has really gone.
    auto labels = [&] {
        std::vector<eng::TextMesh*> found;
        game.scene().root().getComponentsInChildren(found);
        return found;
    };
    ASSERT_EQ(labels().size(), 1u);
    eng::TextMesh* label = labels().front();
    EXPECT_EQ(label->text, "+10");
    const Vec3 start = label->node().position();
    EXPECT_NEAR(glm::distance(start, Vec3(0.0f, 0.0f, 5.0f + popups.startHeight)), 0.0f, 1e-4f);
    double paidAt = game.time();
    game.stepUntil(paidAt, popups.duration * 0.8);
    // At four fifths of its time the label must have passed four fifths of its rise, so a rise
    // that lags behind an even pace fails.
    EXPECT_GT(label->node().position().z, start.z + popups.rise * 0.8f) << "it rises out of the block";
    EXPECT_LT(label->color.a, 0.6f) << "and fades";
    game.stepUntil(paidAt, popups.duration + 0.05);
    EXPECT_TRUE(labels().empty());
}

TEST(Block, CoinsNearTheTopOfTheirRangeHoldThereRatherThanWrapping) {
    BlockGame game;
    Block& block = game.spawnBlock();
    auto gold = game.scene().createNode("Gold", &block.node());
    auto& resource = gold->addComponent<Resource>();
    resource.value = 10;
    block.resource = gold->getShared<Resource>();
    game.step();
    // Only 3 below the largest int: adding 10 directly would overflow, which is undefined for
    // signed integers, so the sum has to be limited before it is stored.
    game.store().SetData(DataType::Coins, std::numeric_limits<int>::max() - 3);
    ASSERT_TRUE(block.DoDamage(100.0f));
    EXPECT_EQ(std::any_cast<int>(game.last(HubEvent::MoneyUpdate)->payload), std::numeric_limits<int>::max());
}

TEST(Block, BreakingTheCoreStartsTheExplosionOnceAndTheCoreItselfStaysStill) {
    BlockGame game;
    Block& core = game.spawnBlock("blocks/Core", 0.0f);
    Block& secondCore = game.spawnBlock("blocks/Core", 3.0f);
    // This block stands on another axis, out along y and facing that way, to show that the
    // explosion reaches blocks all round and not just those above the core.
    Block& block = *game.spawn("blocks/HexGrass", {0.0f, 5.0f, 0.0f},
                               eng::lookRotation({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}))
                        .getComponent<Block>();
    game.step();

    ASSERT_TRUE(core.DoDamage(100.0f));
    double boomAt = game.time();
    EXPECT_EQ(game.count(HubEvent::CoreExplosionBegin), 1);
    // The core that starts the explosion is not marked by it, whereas the other core is. That mark
    // keeps the second core from starting another explosion, although its own hit still reports it
    // as destroyed.
    EXPECT_FALSE(core.wasExploded());
    EXPECT_TRUE(secondCore.wasExploded());
    EXPECT_TRUE(block.wasExploded());

    // Reached by the explosion, then broken: not a second explosion, even for a core.
    ASSERT_TRUE(secondCore.DoDamage(100.0f));
    EXPECT_EQ(game.count(HubEvent::CoreExplosionBegin), 1);

    // Half a second in lies within the 1.5 s of shaking, when an affected block would be turned
    // and sunk.
    game.stepUntil(boomAt, 0.5);
    EXPECT_EQ(core.node().rotation(), eng::kIdentity) << "the core does not shake";
    EXPECT_EQ(core.node().position(), Vec3(0.0f));
}

TEST(Block, TheExplosionSinksAndShakesABlockThenThrowsItOutAndRemovesIt) {
    BlockGame game;
    Block& core = game.spawnBlock("blocks/Core", 0.0f);
    Block& block = game.spawnBlock("blocks/HexGrass", 5.0f);
    game.step();
    core.DoDamage(100.0f);
    double boomAt = game.time();
    auto keep = block.node().shared_from_this();

    float largestTurn = 0.0f;
    // Stops just short of 1.5 s, where the shaking ends and the flight may begin, so that no
    // flight is mistaken for shaking.
    while (game.time() < boomAt + 1.45) {
        game.step();
        largestTurn = std::max(largestTurn, eng::angleBetween(keep->rotation(), eng::kIdentity));
        EXPECT_LE(glm::length(keep->position()), 5.0f + 1e-4f) << "no flight before the shaking is over";
    }
    EXPECT_GT(largestTurn, 0.5f);
    EXPECT_NEAR(glm::length(keep->position()), 4.5f, 0.1f) << "sunk by a tenth of its distance";

    float farthest = 0.0f;
    // The time limit turns a block that is never removed into a failed check instead of an endless
    // loop. The distance is read before each step, so the last place before removal counts.
    while (!keep->isRemoved() && game.time() < boomAt + 3.0) {
        farthest = std::max(farthest, glm::length(keep->position()));
        game.step();
    }
    EXPECT_TRUE(keep->isRemoved());
    EXPECT_LE(game.time(), boomAt + 1.5 + 0.2 + 0.8 + 1e-6);
    EXPECT_GT(farthest, 10.0f);
}

// The explosion's curves, sampled: an eased-in sink, a shake that grows as it goes, and a straight flight
// of the block's distance times 1.2 plus 20 units that lasts 0.3 s to 0.7 s and is removed 0.1 s after.
TEST(Block, TheExplosionSinksEasingInShakesHarderAndFliesOutAtAnEvenPace) {
    // A finer step than usual: at 0.01 s only one sample falls within 0.004 s of 0.75 s, which is
    // how the sink at half time is picked out. If none did, the value would stay 0 and the check
    // would fail.
    BlockGame game(1.0 / 100.0);
    Block& core = game.spawnBlock("blocks/Core", 0.0f);
    Block& block = game.spawnBlock("blocks/HexGrass", 5.0f);
    game.step();
    Vec3 outward = block.node().forward();
    core.DoDamage(100.0f);
    double boomAt = game.time();
    auto keep = block.node().shared_from_this();

    float earlyTurn = 0.0f;
    float lateTurn = 0.0f;
    float sunkAtHalfTime = 0.0f;
    while (game.time() < boomAt + 1.49) {
        game.step();
        double since = game.time() - boomAt;
        float turn = eng::angleBetween(keep->rotation(), eng::kIdentity);
        if (since < 0.3)
            earlyTurn = std::max(earlyTurn, turn);
        if (since > 1.2)
            lateTurn = std::max(lateTurn, turn);
        if (std::abs(since - 0.75) < 0.004)
            sunkAtHalfTime = 5.0f - glm::length(keep->position());
    }
    // The whole sink is a tenth of 5, so 0.5, and easing in by the square gives 0.5 * 0.25 = 0.125
    // at half time. An even sink would be at 0.25.
    EXPECT_NEAR(sunkAtHalfTime, 0.5f * 0.25f, 0.02f) << "a quarter of the sink at half the time";
    EXPECT_GT(lateTurn, 1.8f * earlyTurn) << "the shake grows from 1 towards 4 degrees";

    while (glm::length(keep->position()) <= 4.5f + 1e-3f && game.time() < boomAt + 2.0)
        game.step();
    // The loop ends after the first step that moved the block outwards, so the flight began up to
    // one step before the current time.
    double flightFrom = game.time() - game.engine().clock().deltaTime();
    std::vector<float> distances;
    while (!keep->isRemoved() && game.time() < boomAt + 3.0) {
        distances.push_back(glm::length(keep->position()));
        EXPECT_NEAR(glm::dot(glm::normalize(keep->position()), outward), 1.0f, 1e-3f) << "straight out";
        game.step();
    }
    ASSERT_TRUE(keep->isRemoved());
    ASSERT_GE(distances.size(), 4u);
    double lasted = game.time() - flightFrom;
    // The time measured runs to the removal and so includes the 0.1 s wait after landing: 0.3 +
    // 0.1 up to 0.7 + 0.1, give or take two steps.
    EXPECT_GE(lasted, 0.4 - 0.02);
    EXPECT_LE(lasted, 0.8 + 0.02);
    // The flight starts from the sunk distance: 4.5 + 5.4 + 20 = 29.9. The last sample is taken
    // during the wait, when the block has arrived.
    EXPECT_NEAR(distances.back(), 4.5f + 4.5f * 1.2f + 20.0f, 0.1f);
    float firstStep = distances[1] - distances[0];
    // A third of the way in is still flight even for the shortest one, about sample 13 of 40 with
    // the last 10 standing still. At least 4 samples are needed for these indices to exist.
    float laterStep = distances[distances.size() / 3 + 1] - distances[distances.size() / 3];
    EXPECT_NEAR(laterStep, firstStep, 0.05f * firstStep) << "an even pace";
}

// The first three ways take the block out of the scene before the explosion; the last only asks
// for removal, so the explosion still finds it there.
enum class Removal { AtEndOfFrame, AtOnce, WithItsParent, PendingDuringTheExplosion };

TEST(Block, ARemovedBlockIgnoresALaterCoreExplosion) {
    for (Removal way : {Removal::AtEndOfFrame, Removal::AtOnce, Removal::WithItsParent,
                        Removal::PendingDuringTheExplosion}) {
        SCOPED_TRACE(static_cast<int>(way));
        BlockGame game;
        auto shell = game.scene().createNode("Shell");
        auto node =
            game.scene().instantiate(game.engine().content().loadTemplate("blocks/HexGrass"), shell.get());
        node->setLocalPosition({0.0f, 0.0f, 5.0f});
        // This reference keeps the component alive after its node has left the scene, so that it
        // can be asked whether it heard the event, and so that a subscription outliving the
        // removal would show.
        std::shared_ptr<Block> block = node->getShared<Block>();
        game.step();

        switch (way) {
            case Removal::AtEndOfFrame:
                game.scene().remove(*node);
                game.step();
                break;
            case Removal::AtOnce:
                game.scene().removeNow(*node);
                break;
            case Removal::WithItsParent:
                game.scene().remove(*shell);
                game.step();
                break;
            case Removal::PendingDuringTheExplosion:
                game.scene().remove(*node);
                break;
        }
        // Sent straight to the hub, so no core is needed and the block under test is the only one
        // in the scene.
        EXPECT_NO_THROW(Hub::emit(HubEvent::CoreExplosionBegin));
        EXPECT_EQ(block->wasExploded(), way == Removal::PendingDuringTheExplosion)
            << "only a block still in the scene hears it";
        // For the pending case the removal is carried out in these steps, with the explosion
        // already begun on the block; neither that nor the second event afterwards may throw.
        EXPECT_NO_THROW(game.step(200));
        EXPECT_TRUE(node->isRemoved());
        EXPECT_NO_THROW(Hub::emit(HubEvent::CoreExplosionBegin));
    }
}

}  // namespace
}  // namespace game
