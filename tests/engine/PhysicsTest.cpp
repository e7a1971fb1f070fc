/*
 * Exercises the collision world through its public queries: rays, sphere and capsule overlaps, and
 * penetration depth. Tests place nodes with colliders in a scene, change them through the scene or
 * the collider's fields, and ask the world again, so they cover both the geometry and the way
 * changes reach the world. Expected distances are worked out by hand from shape sizes and
 * positions. Further tests cover the change count that callers may cache against, the sharing and
 * release of shapes, and the loading of colliders from scene files, including the errors for bad
 * ones.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "TestEngine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"

namespace eng {
namespace {

// Absolute tolerance for distances and for dot products of unit vectors; it is ten times finer
// than the 0.001 gaps the overlap test uses.
constexpr float kTol = 1e-4f;

// A hexagonal prism of circumradius 1 and height 0.5, centred on its node.
std::vector<Vec3> hexPrism() {
    std::vector<Vec3> points;
    for (int i = 0; i < 6; ++i) {
        // Corners fall at 30, 90, up to 330 degrees, so a flat side, not an edge, faces +X. That
        // side lies cos(30°) ≈ 0.866 from the axis, the figure the hull cases rely on.
        float angle = (60.0f * i + 30.0f) * kDegToRad;
        for (float y : {-0.25f, 0.25f})
            points.emplace_back(std::cos(angle), y, std::sin(angle));
    }
    return points;
}

// GoogleTest builds a new fixture for each test, so no node or collider carries over from one test
// to the next.
class Physics : public ::testing::Test {
  protected:
    Scene& scene() { return engine_.scene(); }
    PhysicsWorld& world() { return scene().service<PhysicsWorld>(); }

    // The local handle ends with the call, so the returned reference relies on the scene keeping
    // the node. It must not be used after the node is removed.
    Node& place(const std::string& name, std::shared_ptr<Collider> collider,
                const Vec3& position = Vec3(0.0f), const Quat& rotation = kIdentity, Node* parent = nullptr) {
        auto node = scene().createNode(name, parent);
        node->setPose(position, rotation);
        node->attach(std::move(collider));
        return *node;
    }
    static Collider* of(Node& node) { return node.getComponent<Collider>(); }

    TestEngine engine_;
};

// A target shape and a point on its surface with the outward normal there.
struct SurfaceCase {
    const char* name;
    // Shared ownership lets a test attach the collider from a const case: the pointer is copied,
    // not moved out.
    std::shared_ptr<Collider> collider;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
    // Given in world space, with position, rotation and scale already applied. The scaled hull's
    // top, for instance, is at 0.25 * 2 = 0.5.
    Vec3 surfacePoint;
    Vec3 normal;
    // At a corner a ray reports one of the faces' normals.
    bool corner = false;
};

// Builds new colliders on each call, so the tests that walk this list never share one. A capsule's
// height includes its round ends: height 2 puts the top of the cap at y = 1, not at 1 + 0.3.
std::vector<SurfaceCase> surfaceCases() {
    // sin and cos of 45 degrees. Turning the box by 45 degrees about Y carries its side point (1,
    // 0, 0) to (s, 0, -s), which is also the normal there.
    const float s = std::sqrt(0.5f);
    return {
        {"box top", Collider::box({2, 1, 2}), {0, 0, 0}, kIdentity, {1, 1, 1}, {0.3f, 0.5f, 0.2f}, {0, 1, 0}},
        {"box corner",
         Collider::box({2, 1, 2}),
         {0, 0, 0},
         kIdentity,
         {1, 1, 1},
         {1, 0.5f, 1},
         glm::normalize(Vec3(1, 1, 1)),
         true},
        {"turned box side",
         Collider::box({2, 1, 2}),
         {1, 2, 3},
         euler(0, 45, 0),
         {1, 1, 1},
         Vec3(1, 2, 3) + Vec3(s, 0, -s),
         {s, 0, -s}},
        {"scaled hull top",
         Collider::convex(hexPrism()),
         {0, 0, 0},
         kIdentity,
         {2, 2, 2},
         {0.5f, 0.5f, 0},
         {0, 1, 0}},
        {"hull side",
         Collider::convex(hexPrism()),
         {0, 0, 0},
         kIdentity,
         {1, 1, 1},
         {std::cos(30.0f * kDegToRad), 0, 0},
         {1, 0, 0}},
        {"offset sphere",
         Collider::sphere(0.5f, "Default", {0, 1, 0}),
         {0, 0, 0},
         kIdentity,
         {1, 1, 1},
         {0, 1.5f, 0},
         {0, 1, 0}},
        {"capsule cap", Collider::capsule(0.3f, 2.0f), {0, 0, 0}, kIdentity, {1, 1, 1}, {0, 1, 0}, {0, 1, 0}},
        {"capsule side",
         Collider::capsule(0.3f, 2.0f),
         {0, 0, 0},
         kIdentity,
         {1, 1, 1},
         {0, 0.2f, -0.3f},
         {0, 0, -1}},
    };
}

TEST_F(Physics, OverlapsAreExactAtTheSurface) {
    for (const SurfaceCase& c : surfaceCases()) {
        SCOPED_TRACE(c.name);
        Node& target = place(c.name, c.collider, c.position, c.rotation);
        target.setLocalScale(c.scale);
        const float radius = 0.6f;
        // One probe stops just short of the surface and one reaches just into it, so a shape that
        // is too large or too small by more than a millimetre-sized margin fails one of the two.
        for (float gap : {0.001f, -0.001f}) {
            SCOPED_TRACE(gap);
            bool expected = gap < 0.0f;
            // Moving out along the normal by radius + gap leaves the probe's nearest point exactly
            // gap away from the surface: 0.601 for a miss, 0.599 for a hit.
            Vec3 center = c.surfacePoint + c.normal * (radius + gap);
            EXPECT_EQ(world().overlapSphere(center, radius).size(), expected ? 1u : 0u);
            // A capsule lying across the normal touches with its side.
            Vec3 across = glm::normalize(glm::cross(c.normal, glm::abs(c.normal.y) > 0.9f ? kRight : kUp));
            // The helper axis switches to kRight for a nearly vertical normal, because the cross
            // product with kUp would be close to zero there and could not be normalized. The
            // segment's midpoint stays the part closest to the target.
            EXPECT_EQ(world().overlapCapsule(center - across * 0.2f, center + across * 0.2f, radius).size(),
                      expected ? 1u : 0u);
            // And one standing along it touches with its end.
            Vec3 end = c.surfacePoint + c.normal * (radius + gap);
            // The segment runs away from the target, so only the round end at its start can touch.
            EXPECT_EQ(world().overlapCapsule(end, end + c.normal, radius).size(), expected ? 1u : 0u);
        }
        // The cases sit around the same place, so a target left behind would be counted in the
        // next case's overlaps.
        scene().removeNow(target);
    }
}

TEST_F(Physics, RaysHitTheSurfaceAndNeverTheShapeTheyStartIn) {
    for (const SurfaceCase& c : surfaceCases()) {
        SCOPED_TRACE(c.name);
        Node& target = place(c.name, c.collider, c.position, c.rotation);
        target.setLocalScale(c.scale);
        Vec3 origin = c.surfacePoint + c.normal * 3.0f;
        // The direction has length 5 while the expected distance stays 3: the ray's reach and the
        // reported distance are in world units, not multiples of the direction.
        auto hit = world().raycast(origin, -c.normal * 5.0f, 10.0f);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->collider, of(target));
        EXPECT_NEAR(hit->distance, 3.0f, kTol);
        EXPECT_NEAR(glm::distance(hit->point, c.surfacePoint), 0.0f, kTol);
        EXPECT_NEAR(glm::length(hit->normal), 1.0f, kTol);
        // The corner normal is (1, 1, 1) / √3, so its dot product with the normal of any of the
        // three faces meeting there is about 0.577, just above the limit.
        if (c.corner)
            EXPECT_GT(glm::dot(hit->normal, c.normal), 0.5f);
        else
            EXPECT_NEAR(glm::dot(hit->normal, c.normal), 1.0f, kTol);
        // The surface is 3 away, so a reach of 2.99 must end before it.
        EXPECT_FALSE(world().raycast(origin, -c.normal, 2.99f));
        // From just inside, outwards and inwards.
        Vec3 inside = c.surfacePoint - c.normal * 0.01f;
        // Neither the near exit nor the far side of the shape counts as a hit for a ray that
        // starts within it.
        EXPECT_FALSE(world().raycast(inside, c.normal, 10.0f));
        EXPECT_FALSE(world().raycast(inside, -c.normal, 10.0f));
        scene().removeNow(target);
    }
}

TEST_F(Physics, RayFromInsideOneShapeFindsTheNextAndTheClosestOfMany) {
    place("Near", Collider::box({1, 1, 1}), {0, 0, 0});
    Node& middle = place("Middle", Collider::box({1, 1, 1}), {0, 0, 3});
    place("Far", Collider::box({1, 1, 1}), {0, 0, 6});
    // The origin is the centre of Near, which is therefore skipped. Middle's front face is at 3 -
    // 0.5 = 2.5 and Far's at 5.5, so the closer one must win whatever order they are tested in.
    auto hit = world().raycast({0, 0, 0}, kForward, 100.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, of(middle));
    EXPECT_NEAR(hit->distance, 2.5f, kTol);
    // A zero direction cannot be normalized; the query answers with no hit.
    EXPECT_FALSE(world().raycast({0, 0, 0}, Vec3(0.0f), 100.0f));
}

TEST_F(Physics, LayersFilterEveryQuery) {
    // Each layer is one bit of the mask, and several names are combined: Default is bit 0, while
    // Target and Button together take bits 1 and 3.
    EXPECT_EQ(layerMask({"Default"}), 1u);
    EXPECT_EQ(PhysicsWorld::layerMask({"Target", "Button"}), 0b1010u);
    // An unknown layer name throws instead of quietly giving a mask that matches nothing.
    EXPECT_THROW(layerMask({"Nope"}), std::logic_error);

    Node& block = place("Block", Collider::box({1, 1, 1}, "Target"), {0, 0, 2});
    Node& miner = place("Miner", Collider::capsule(0.3f, 1.0f, "Player"), {0, 0, 4});
    const LayerMask target = layerMask({"Target"});
    const LayerMask player = layerMask({"Player"});

    // Block stands in front of Miner on the same ray. The Target mask stops at Block, and the
    // Player mask must look through it to Miner.
    EXPECT_EQ(world().raycast({0, 0, 0}, kForward, 10.0f, target)->collider, of(block));
    EXPECT_EQ(world().raycast({0, 0, 0}, kForward, 10.0f, player)->collider, of(miner));
    EXPECT_FALSE(world().raycast({0, 0, 0}, kForward, 10.0f, layerMask({"Button"})));
    // The probe reaches both: Block's back face is 0.5 from its centre and Miner's side 0.7,
    // against a radius of 1. What each mask leaves out is thus left out by layer and not by
    // distance.
    EXPECT_EQ(world().overlapSphere({0, 0, 3}, 1.0f, target), std::vector<Collider*>{of(block)});
    EXPECT_EQ(world().overlapSphere({0, 0, 3}, 1.0f, player), std::vector<Collider*>{of(miner)});
    EXPECT_EQ(world().overlapSphere({0, 0, 3}, 1.0f).size(), 2u);
    EXPECT_EQ(world().overlapCapsule({0, 0, 0}, {0, 0, 4}, 0.1f, target), std::vector<Collider*>{of(block)});

    // A layer changed by code takes effect once the collider is told.
    of(block)->layer = "Button";
    // Both sides of the change are checked below: the old layer's mask must lose the block and the
    // new one's must gain it.
    of(block)->fieldsChanged();
    EXPECT_FALSE(world().raycast({0, 0, 0}, kForward, 10.0f, target));
    EXPECT_EQ(world().raycast({0, 0, 0}, kForward, 10.0f, layerMask({"Button"}))->collider, of(block));
}

TEST_F(Physics, InactiveAndDisabledCollidersAreNeverFound) {
    auto parent = scene().createNode("Parent");
    Node& block = place("Block", Collider::box({1, 1, 1}), {0, 0, 2}, kIdentity, parent.get());
    // Adds up one answer per kind of query, so 3 means that all three see the block and 0 that
    // none does. A value between them would show the queries disagreeing.
    auto found = [&] {
        return world().raycast({0, 0, 0}, kForward, 10.0f).has_value() +
               world().overlapSphere({0, 0, 2}, 0.1f).size() +
               world().overlapCapsule({0, 0, 0}, {0, 0, 2}, 0.1f).size();
    };
    EXPECT_EQ(found(), 3u);
    // Switches off an ancestor, not the block, so the state has to pass down the hierarchy.
    parent->setActive(false);
    EXPECT_EQ(found(), 0u);
    parent->setActive(true);
    EXPECT_EQ(found(), 3u);
    // Here only the component is switched off while its node stays active.
    of(block)->setEnabled(false);
    EXPECT_EQ(found(), 0u);

    // A collider whose node starts inactive joins when the node is first activated.
    auto sleeper = scene().createNode("Sleeper");
    // Must come before attach, or the collider would join an active node and the late join would
    // go untested.
    sleeper->setActive(false);
    sleeper->attach(Collider::sphere(0.5f));
    sleeper->setPosition({5, 0, 0});
    EXPECT_TRUE(world().overlapSphere({5, 0, 0}, 0.1f).empty());
    sleeper->setActive(true);
    // The position was set while the node slept, so the collider must join at the new place and
    // not at the origin.
    EXPECT_EQ(world().overlapSphere({5, 0, 0}, 0.1f).size(), 1u);
}

TEST_F(Physics, QueriesSeeMovedTurnedAndScaledNodes) {
    auto pivot = scene().createNode("Pivot");
    Node& block = place("Block", Collider::box({1, 1, 1}), {0, 0, 2}, kIdentity, pivot.get());
    ASSERT_TRUE(world().raycast({0, 0, 0}, kForward, 10.0f));

    // The parent turns: the child's shape goes with it.
    pivot->setRotation(euler(0, 90, 0));
    // A quarter turn about Y carries the block from +Z to +X, so the old ray must now miss. Its
    // near face on the new axis is at 2 - 0.5 = 1.5.
    EXPECT_FALSE(world().raycast({0, 0, 0}, kForward, 10.0f));
    auto hit = world().raycast({0, 0, 0}, kRight, 10.0f);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 1.5f, kTol);

    // The node itself moves.
    block.setPosition({0, 5, 0});
    EXPECT_FALSE(world().raycast({0, 0, 0}, kRight, 10.0f));
    EXPECT_NEAR(world().raycast({0, 0, 0}, kUp, 10.0f)->distance, 4.5f, kTol);

    // The parent scales: the shape grows by the lossy scale.
    pivot->setLocalScale(Vec3(2.0f));
    // Doubling the parent moves the block's centre from 5 to 10 and its half size from 0.5 to 1,
    // which puts the lower face at 9.
    EXPECT_NEAR(world().raycast({0, 0, 0}, kUp, 20.0f)->distance, 9.0f, kTol);
    // The centre of the probe is 0.5 below that face, so radius 0.45 falls short and 0.55 touches.
    EXPECT_EQ(world().overlapSphere({0, 8.5f, 0}, 0.45f).size(), 0u);
    EXPECT_EQ(world().overlapSphere({0, 8.5f, 0}, 0.55f).size(), 1u);
}

// Queries see only the moves the world heard of, so every way a body comes and goes must keep listening.
TEST_F(Physics, QueriesSeeMovesAfterARefreshAndOfEveryColliderOnANode) {
    Node& pair = place("Pair", Collider::box({1, 1, 1}), {0, 0, 2});
    // The second collider on the same node sits 2 above it, so the two can be probed separately.
    pair.attach(Collider::sphere(0.5f, "Default", {0, 2, 0}));
    Node& refreshed = place("Refreshed", Collider::box({1, 1, 1}), {0, 0, -2});
    // A query before any change, so that the later ones cannot pass merely because the world is
    // built fresh at the first question.
    ASSERT_TRUE(world().raycast({0, 0, 0}, kForward, 10.0f));
    of(refreshed)->size = Vec3(2.0f);
    of(refreshed)->fieldsChanged();
    // The cube has grown from 1 to 2, so its near face moves from 1.5 to 1 away.
    EXPECT_NEAR(world().raycast({0, 0, 0}, -kForward, 10.0f)->distance, 1.0f, kTol);

    pair.setPosition({5, 0, 2});
    refreshed.setPosition({5, 0, -2});
    // The old places must be empty as well as the new ones filled; a body left at its old pose
    // would still be hit here.
    EXPECT_FALSE(world().raycast({0, 0, 0}, kForward, 10.0f));
    EXPECT_FALSE(world().raycast({0, 0, 0}, -kForward, 10.0f));
    // Only the sphere reaches this point, at the node's new position plus its offset of 2, which
    // shows that the node's second collider moved too.
    EXPECT_EQ(world().overlapSphere({5, 2, 2}, 0.1f).size(), 1u);
    // Distance 1 shows that the enlarged cube moved and kept its new size.
    EXPECT_NEAR(world().raycast({5, 0, 0}, -kForward, 10.0f)->distance, 1.0f, kTol);

    // A second move after a query is heard as well as the first.
    pair.setPosition({0, 0, 2});
    EXPECT_NEAR(world().raycast({0, 0, 0}, kForward, 10.0f)->distance, 1.5f, kTol);
}

// A caller keeps its last answer while the count stands still, so every change that alters an answer
// must move it: here each one turns a ray's hit into another or into none.
TEST(PhysicsChangeCount, MovesWithEveryChangeThatAltersAnAnswer) {
    struct Case {
        const char* name;
        // Gets the scene, the block's parent and the block itself; a change uses whichever it
        // needs.
        std::function<void(Scene&, Node& holder, Node& block)> change;
    };
    const std::vector<Case> cases = {
        {"collider added",
         [](Scene& scene, Node&, Node&) {
             // The new box's front face is at 0.5, ahead of the block's at 1.5, so the nearest hit
             // changes.
             scene.createNode("Nearer")->attach(Collider::box({1, 1, 1}, "Target", {0, 0, 1}));
         }},
        {"collider removed", [](Scene& scene, Node&, Node& block) { scene.removeNow(block); }},
        {"collider disabled",
         [](Scene&, Node&, Node& block) { block.getComponent<Collider>()->setEnabled(false); }},
        {"parent deactivated", [](Scene&, Node& holder, Node&) { holder.setActive(false); }},
        {"collider activated",
         [](Scene& scene, Node&, Node&) {
             auto sleeper = scene.createNode("Sleeper");
             sleeper->setActive(false);
             sleeper->attach(Collider::box({1, 1, 1}, "Target", {0, 0, 1}));
             // The collider was attached while its node was inactive, so this activation is what
             // brings it into the answers.
             sleeper->setActive(true);
         }},
        {"collider moved",
         [](Scene&, Node&, Node& block) {
             block.setPosition({0, 0, 3});
         }},
        {"parent turned", [](Scene&, Node& holder, Node&) { holder.setRotation(euler(0, 90, 0)); }},
        {"parent scaled", [](Scene&, Node& holder, Node&) { holder.setLocalScale(Vec3(2.0f)); }},
        {"layer changed",
         [](Scene&, Node&, Node& block) {
             // Default lies outside the mask used for asking, so the hit turns into none.
             block.getComponent<Collider>()->layer = "Default";
             block.getComponent<Collider>()->fieldsChanged();
         }},
        {"size changed",
         [](Scene&, Node&, Node& block) {
             block.getComponent<Collider>()->size = Vec3(2.0f);
             block.getComponent<Collider>()->fieldsChanged();
         }},
        {"moved under an inactive node",
         [](Scene& scene, Node&, Node& block) {
             auto asleep = scene.createNode("Asleep");
             asleep->setActive(false);
             // Nothing is called on the block's own active flag: taking an inactive parent must be
             // enough to remove it from the answers.
             block.setParent(asleep.get(), true);
         }},
    };
    const LayerMask targets = layerMask({"Target"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each case, because the changes would otherwise pile up and a later one
        // might no longer alter the ray's hit.
        TestEngine engine;
        Scene& scene = engine.scene();
        PhysicsWorld& world = scene.service<PhysicsWorld>();
        auto holder = scene.createNode("Holder");
        auto block = scene.createNode("Block", holder.get());
        block->setPosition({0, 0, 2});
        block->attach(Collider::box({1, 1, 1}, "Target"));
        auto miner = scene.createNode("Miner");
        miner->attach(Collider::capsule(0.3f, 1.0f, "Player"));
        // The ray starts inside Miner's capsule, but the mask leaves out its layer.
        auto ask = [&] { return world.raycast({0, 0, 0}, kForward, 10.0f, targets); };
        auto before = ask();
        // Read after the first query, so the count belongs to the answer held in before, as it
        // would for a caller that caches both.
        uint64_t counted = world.changeCount(targets);
        // Neither asking again nor a change on another layer moves the count.
        ask();
        miner->setPosition({0, 3, 0});
        // The count is kept per mask: Miner's move concerns the Player layer and must not make
        // holders of Target answers ask again.
        EXPECT_EQ(world.changeCount(targets), counted);

        c.change(scene, *holder, *block);
        auto after = ask();
        EXPECT_NE(world.changeCount(targets), counted);
        // A miss is mapped to -1, which no real distance can equal, so hit-to-miss and
        // hit-to-other-hit are caught by one comparison. With the parent scaled, for example, 1.5
        // becomes 4 - 1 = 3.
        EXPECT_NE(before.has_value() ? before->distance : -1.0f, after.has_value() ? after->distance : -1.0f);
    }
}

TEST_F(Physics, RemovedCollidersAreGone) {
    Node& now = place("Now", Collider::box({1, 1, 1}), {0, 0, 2});
    Node& later = place("Later", Collider::box({1, 1, 1}), {0, 0, 4});
    EXPECT_EQ(world().colliderCount(), 2u);
    scene().removeNow(now);
    // Now stood in front of Later, so reaching Later proves that Now left the queries at once,
    // with no step in between.
    EXPECT_EQ(world().raycast({0, 0, 0}, kForward, 10.0f)->collider, of(later));
    scene().remove(later);
    // Unlike removeNow, remove is followed by a step before its effect is checked.
    engine_.step();
    EXPECT_FALSE(world().raycast({0, 0, 0}, kForward, 10.0f));
    EXPECT_EQ(world().colliderCount(), 0u);
    // The shapes must go with the last collider that used them, not just the colliders.
    EXPECT_EQ(world().shapeCount(), 0u);
}

TEST_F(Physics, EqualHullsAtEqualScalesShareOneShape) {
    for (int i = 0; i < 3; ++i)
        place("Hex", Collider::convex(hexPrism()), {3.0f * i, 0, 0});
    // Each hull was built from its own list of points, so sharing has to come from equal contents
    // and not from a common object.
    EXPECT_EQ(world().shapeCount(), 1u);
    Node& big = place("Big", Collider::convex(hexPrism()), {0, 5, 0});
    big.setLocalScale(Vec3(2.0f));
    // The scale is changed on the node alone; syncing makes the world take it up before the shapes
    // are counted.
    world().sync();
    // One shape for the three hulls at scale 1 and one for the hull at scale 2.
    EXPECT_EQ(world().shapeCount(), 2u);
    EXPECT_EQ(world().colliderCount(), 4u);
    big.setLocalScale(Vec3(1.0f));
    world().sync();
    // Back at scale 1 the hull rejoins the shared shape, and the enlarged one, now without a user,
    // must be released.
    EXPECT_EQ(world().shapeCount(), 1u);
}

TEST_F(Physics, PenetrationPushesTheFirstColliderOutOfTheSecond) {
    // The nodes' own poses do not matter: the query takes the poses it is given.
    Collider& box = *of(place("Box", Collider::box({2, 1, 2}), {50, 0, 0}));
    // The centre offset of 0.5 is half the height, so the capsule's lowest point lies at the
    // node's origin and posA gives the position of its feet.
    Collider& capsule =
        *of(place("Capsule", Collider::capsule(0.25f, 1.0f, "Player", {0, 0.5f, 0}), {-50, 0, 0}));
    Collider& ball = *of(place("Ball", Collider::sphere(0.5f), {0, -50, 0}));
    Collider& hull = *of(place("Hull", Collider::convex(hexPrism()), {0, 50, 0}));
    const Quat turn = euler(0, 90, 0);
    // Distance from the hull's axis to a flat side, for circumradius 1.
    const float apothem = std::cos(30.0f * kDegToRad);

    // Collider a stands at posA without rotation and b at the origin with rotB. The direction is
    // the unit vector along which a must move by distance to come free.
    struct Case {
        const char* name;
        Collider* a;
        Vec3 posA;
        Collider* b;
        Quat rotB;
        Vec3 direction;
        float distance;
    };
    // Each depth is the overlap along the push. Ball in box: 1 - (1.4 - 0.5) = 0.1. Ball in ball,
    // with one collider passed as both sides: 0.5 + 0.5 - 0.8 = 0.2. Capsule in hull: 0.25 - 0.15
    // = 0.1, with the 0.5 subtracted from its height to cancel the centre offset. Hull on box: 0.5
    // - (0.7 - 0.25) = 0.05.
    const Case cases[] = {
        // The capsule's feet 0.05 below the box's top face (y = 0.5).
        {"capsule on box", &capsule, {0.2f, 0.45f, -0.1f}, &box, kIdentity, kUp, 0.05f},
        {"ball in box side", &ball, {1.4f, 0, 0.3f}, &box, kIdentity, kRight, 0.1f},
        {"ball in ball", &ball, {0, 0, 0.8f}, &ball, kIdentity, kForward, 0.2f},
        {"capsule in turned hull side", &capsule, turn * kRight * (apothem + 0.15f) - Vec3(0, 0.5f, 0), &hull,
         turn, turn * kRight, 0.1f},
        {"hull on box", &hull, {0.3f, 0.7f, 0}, &box, kIdentity, kUp, 0.05f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto push = world().computePenetration(*c.a, c.posA, kIdentity, *c.b, {0, 0, 0}, c.rotB);
        ASSERT_TRUE(push);
        EXPECT_NEAR(push->distance, c.distance, kTol);
        EXPECT_NEAR(glm::distance(push->direction, c.direction), 0.0f, kTol);
        // The other way round: the same depth, the opposite direction, in b's frame moved by -posA.
        auto back = world().computePenetration(*c.b, -c.posA, c.rotB, *c.a, {0, 0, 0}, kIdentity);
        ASSERT_TRUE(back);
        EXPECT_NEAR(back->distance, c.distance, kTol);
        EXPECT_NEAR(glm::distance(back->direction, -c.direction), 0.0f, kTol);
    }

    // Apart: nothing to resolve.
    EXPECT_FALSE(world().computePenetration(capsule, {0, 0.51f, 0}, kIdentity, box, {0, 0, 0}, kIdentity));
    EXPECT_FALSE(world().computePenetration(ball, {0, 3, 0}, kIdentity, hull, {0, 0, 0}, kIdentity));
}

TEST(PhysicsContent, CollidersLoadFromSceneFiles) {
    std::string dir = TestEngine::makeTempDir();
    std::filesystem::create_directories(dir + "/scenes");
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the engine reads it.
    std::ofstream(dir + "/scenes/S.json") << R"({"nodes": [
        {"name": "Box", "position": [0, 0, 5], "components": [
            {"type": "Collider", "shape": "box", "size": [2, 2, 2], "center": [0, 1, 0], "layer": "Target"}]},
        {"name": "Ball", "position": [0, 0, 10], "components": [
            {"type": "Collider", "shape": "sphere", "radius": 0.5, "layer": "Button"}]},
        {"name": "Pill", "position": [0, 0, 15], "components": [
            {"type": "Collider", "shape": "capsule", "radius": 0.5, "height": 3}]},
        {"name": "Hull", "position": [0, 0, 20], "components": [
            {"type": "Collider", "shape": "convex", "points": [[-1, -1, -1], [1, -1, -1], [-1, 1, -1], [1, 1, -1],
                                                  [-1, -1, 1], [1, -1, 1], [-1, 1, 1], [1, 1, 1]]}]}]})";
    ComponentRegistry registry;
    // Has to run before the registry is moved into the engine, since the scene's "Collider"
    // entries are created by type name.
    registerEngineComponents(registry);
    EngineConfig config;
    config.contentDir = dir;
    config.dataDir = dir + "/data";
    Engine engine(config, std::move(registry));
    Log::clear();
    engine.loadSceneNow("S");
    PhysicsWorld& world = engine.scene().service<PhysicsWorld>();
    EXPECT_EQ(world.colliderCount(), 4u);

    struct Expected {
        Vec3 origin;
        Vec3 direction;
        const char* name;
        float distance;
    };
    // Each distance checks the fields of one shape. Box: centre z 5 less half size 1 gives 4, at y
    // = 1 because of its center offset. Ball: 10 - 0.5 - 8 = 1.5. Pill: 5 - 3 / 2 = 3.5 from
    // above. Hull: 25 - 21 = 4 from behind.
    const Expected rays[] = {{{0, 1, 0}, kForward, "Box", 4.0f},
                             {{0, 0, 8}, kForward, "Ball", 1.5f},
                             {{0, 5, 15}, -kUp, "Pill", 3.5f},
                             {{0, 0, 25}, -kForward, "Hull", 4.0f}};
    for (const Expected& ray : rays) {
        SCOPED_TRACE(ray.name);
        auto hit = world.raycast(ray.origin, ray.direction, 10.0f);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->collider->node().name(), ray.name);
        EXPECT_NEAR(hit->distance, ray.distance, kTol);
    }
    // The layer named in the file must have reached the collider, or this mask would not find the
    // ball.
    EXPECT_EQ(world.overlapSphere({0, 0, 10}, 0.1f, layerMask({"Button"})).size(), 1u);
}

TEST(PhysicsContent, AColliderTheWorldCannotBuildIsAContentErrorNamingItsNode) {
    struct Case {
        const char* collider;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"type": "Collider", "shape": "cone"})", "collider on \"Odd\": unknown shape \"cone\""},
        {R"({"type": "Collider", "shape": "convex"})", "collider on \"Odd\": a convex shape needs points"},
        {R"({"type": "Collider", "layer": "Nope"})", "collider on \"Odd\": unknown layer \"Nope\""},
    };
    for (const Case& c : cases) {
        std::string dir = TestEngine::makeTempDir();
        std::filesystem::create_directories(dir + "/scenes");
        std::ofstream(dir + "/scenes/S.json")
            << R"({"nodes": [{"name": "Odd", "components": [)" << c.collider << "]}]}";
        ComponentRegistry registry;
        registerEngineComponents(registry);
        EngineConfig config;
        config.contentDir = dir;
        config.dataDir = dir + "/data";
        Engine engine(config, std::move(registry));
        try {
            engine.loadSceneNow("S");
            // Reached only if the bad scene loads without throwing. An exception of another type
            // passes the catch below and fails the test too.
            ADD_FAILURE() << "loaded " << c.collider;
        } catch (const ContentError& e) {
            // Searches for the text instead of comparing the whole message, so the error may carry
            // further context around it.
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace eng
