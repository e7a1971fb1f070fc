// Collision query costs on a planet-sized field: four shells of hexagonal-prism hulls, about 3000 in all,
// each posed like a game block (block node -> inner -> shape node) and facing away from the centre; and
// what a planet's worth of clones costs posed after they are made against posed by instantiate.

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Refs.h"

namespace {

using namespace eng;

// Times collision queries, and the insertion of colliders, against one generated planet.
// buildPlanet lays out the nodes; BM_InsertPlanet rebuilds them in a reset scene for each
// iteration and times only the attaching, while the other benchmarks share the single planet that
// field() builds on first use. Because that planet is shared, a benchmark that moves or adds nodes
// puts things back before it returns, or later results would depend on which benchmarks ran
// earlier.
constexpr int kShells = 4;
constexpr int kCellsPerShell = 750;
constexpr float kInnerRadius = 2.5f;
constexpr float kShellThickness = 0.5f;
// Distance from the centre to the outer faces of the last shell: its mid radius 2.5 + 3.5 * 0.5 =
// 4.25, plus half a thickness, gives 4.5.
constexpr float kOuterSurface = kInnerRadius + (kShells - 0.5f) * kShellThickness + kShellThickness * 0.5f;

// Twelve corners, six at each end, with circumradius 1 and height 1 along y, so a node scale of
// {cellRadius, thickness, cellRadius} gives the real size directly.
std::vector<Vec3> unitHexPrism() {
    std::vector<Vec3> points;
    for (int i = 0; i < 6; ++i) {
        float angle = (60.0f * i + 30.0f) * kDegToRad;
        for (float y : {-0.5f, 0.5f})
            points.emplace_back(std::cos(angle), y, std::sin(angle));
    }
    return points;
}

// Evenly spread directions (a Fibonacci lattice).
Vec3 latticeDirection(int index, int count) {
    const float golden = kPi * (3.0f - std::sqrt(5.0f));
    // The half step keeps y strictly inside -1..1: for 750 points it runs from about 0.9987 to
    // -0.9987, so no point sits on a pole and the square root below never gets a negative value.
    float y = 1.0f - 2.0f * (index + 0.5f) / count;
    float ring = std::sqrt(1.0f - y * y);
    float angle = golden * index;
    return {ring * std::cos(angle), y, ring * std::sin(angle)};
}

// Holds plain pointers, valid only as long as the scene keeps the nodes. The shape nodes are
// stored shell by shell, innermost first.
struct Planet {
    std::vector<Node*> shapeNodes;
    Node* root = nullptr;
};

// Builds the nodes; with `withColliders` false the shape nodes are left bare, for the insertion benchmark.
Planet buildPlanet(Scene& scene, bool withColliders) {
    Planet planet;
    planet.root = scene.createNode("Planet").get();
    const std::vector<Vec3> hull = unitHexPrism();
    for (int shell = 0; shell < kShells; ++shell) {
        float radius = kInnerRadius + (shell + 0.5f) * kShellThickness;
        // A hexagon of circumradius r covers 2.6 r^2; the cells share the shell's area.
        float area = 4.0f * kPi * radius * radius / kCellsPerShell;
        // For the innermost shell the radius is 2.75, the area per cell about 0.127 and the cell
        // radius about 0.22.
        float cellRadius = std::sqrt(area / 2.598f);
        for (int i = 0; i < kCellsPerShell; ++i) {
            Vec3 outward = latticeDirection(i, kCellsPerShell);
            auto block = scene.createNode("Block", planet.root);
            // Turning local up to the outward direction makes the prism's height run along the
            // planet's radius.
            block->setPose(outward * radius, fromToRotation(kUp, outward));
            auto inner = scene.createNode("inner", block.get());
            auto shape = scene.createNode("Shape", inner.get());
            shape->setLocalScale({cellRadius, kShellThickness, cellRadius});
            if (withColliders)
                shape->attach(Collider::convex(hull, "Target"));
            planet.shapeNodes.push_back(shape.get());
        }
    }
    return planet;
}

std::unique_ptr<Engine> makeEngine() {
    EngineConfig config;
    config.fixedDelta = 1.0 / 60.0;
    config.dataDir = (std::filesystem::temp_directory_path() / "corebreaker-bench-physics").string();
    return std::make_unique<Engine>(config, ComponentRegistry{});
}

// The planet with its colliders, built once for the query benchmarks, in an engine of its own.
struct Field {
    // The initialisers run in member declaration order: the scene reference needs the engine, and
    // the planet needs the scene, so the members must keep this order.
    Field() : engine(makeEngine()), scene(engine->scene()), planet(buildPlanet(scene, true)) {
        world = &scene.service<PhysicsWorld>();
        world->sync();
    }
    std::unique_ptr<Engine> engine;
    Scene& scene;
    Planet planet;
    PhysicsWorld* world;
};

Field& field() {
    static Field built;
    return built;
}

// Must name the layer the hulls are attached with, "Target"; the capsule in BM_Penetration is on
// "Player" instead.
const LayerMask kTarget = layerMask({"Target"});

void BM_InsertPlanet(benchmark::State& state) {
    auto engine = makeEngine();
    for (auto _ : state) {
        // Resetting the scene and creating the bare nodes stay outside the timing.
        state.PauseTiming();
        Scene& scene = engine->resetScene("Insert");
        Planet planet = buildPlanet(scene, false);
        const std::vector<Vec3> hull = unitHexPrism();
        state.ResumeTiming();
        for (Node* node : planet.shapeNodes)
            node->attach(Collider::convex(hull, "Target"));
        benchmark::DoNotOptimize(scene.service<PhysicsWorld>().colliderCount());
    }
    state.counters["colliders"] = kShells * kCellsPerShell;
}
BENCHMARK(BM_InsertPlanet)->Unit(benchmark::kMillisecond);

void BM_RayThroughPlanet(benchmark::State& state) {
    Field& f = field();
    const Vec3 origin(-10.0f, 0.13f, 0.07f);
    for (auto _ : state)
        benchmark::DoNotOptimize(f.world->raycast(origin, kRight, 20.0f, kTarget));
    // Repeats the query once after the timed loop, so a ray that hits nothing is reported as an
    // error instead of as a fast result.
    if (!f.world->raycast(origin, kRight, 20.0f, kTarget))
        state.SkipWithError("the ray missed the planet");
}
BENCHMARK(BM_RayThroughPlanet)->Unit(benchmark::kMicrosecond);

void BM_OverlapSphere(benchmark::State& state) {
    Field& f = field();
    // The sphere is centred on the outer faces; its radius of 0.6 reaches down to 3.9, through the
    // outer shell (4.0 to 4.5) and into the next one.
    const Vec3 center = glm::normalize(Vec3(0.3f, 1.0f, 0.2f)) * kOuterSurface;
    size_t found = 0;
    for (auto _ : state) {
        auto colliders = f.world->overlapSphere(center, 0.6f, kTarget);
        found = colliders.size();
        benchmark::DoNotOptimize(colliders.data());
    }
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_OverlapSphere)->Unit(benchmark::kMicrosecond);

// A miner-sized capsule standing on the surface, sunk a little into it.
void BM_OverlapCapsule(benchmark::State& state) {
    Field& f = field();
    const Vec3 up = glm::normalize(Vec3(-0.4f, 0.2f, 1.0f));
    // The lower cap's centre is at 4.7, so with radius 0.25 the capsule's lowest point is at 4.45,
    // 0.05 below the outer faces.
    const Vec3 feet = up * (kOuterSurface + 0.2f);
    size_t found = 0;
    for (auto _ : state) {
        auto colliders = f.world->overlapCapsule(feet, feet + up * 0.5f, 0.25f, kTarget);
        found = colliders.size();
        benchmark::DoNotOptimize(colliders.data());
    }
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_OverlapCapsule)->Unit(benchmark::kMicrosecond);

void BM_Penetration(benchmark::State& state) {
    Field& f = field();
    Node* block = f.planet.shapeNodes.back();
    auto miner = f.scene.createNode("Miner");
    miner->attach(Collider::capsule(0.25f, 1.0f, "Player", {0.0f, 0.5f, 0.0f}));
    const Collider& capsule = *miner->getComponent<Collider>();
    const Collider& hull = *block->getComponent<Collider>();
    const Vec3 up = block->up();
    // The outer face is 0.25 from the block's centre, so the feet are placed at 0.2, which is 0.05
    // inside. This pose is handed to the query; the miner node itself is not moved to it.
    const Vec3 feet = block->position() + up * (kShellThickness * 0.5f - 0.05f);
    const Quat standing = fromToRotation(kUp, up);
    bool found = false;
    for (auto _ : state) {
        auto push =
            f.world->computePenetration(capsule, feet, standing, hull, block->position(), block->rotation());
        found = push.has_value();
        benchmark::DoNotOptimize(push);
    }
    if (!found)
        state.SkipWithError("the capsule did not penetrate the block");
    // Takes the extra capsule out of the shared scene, also after the error above.
    f.scene.removeNow(*miner);
}
BENCHMARK(BM_Penetration)->Unit(benchmark::kMicrosecond);

// The miner moves every frame: the first query of a frame looks for moved colliders among all of them.
void BM_QueryAfterOneNodeMoved(benchmark::State& state) {
    Field& f = field();
    Node* moving = f.planet.shapeNodes.front();
    const Vec3 start = moving->localPosition();
    const Vec3 center = glm::normalize(Vec3(0.3f, 1.0f, 0.2f)) * kOuterSurface;
    float wobble = 0.0f;
    for (auto _ : state) {
        // Alternates between 0.001 and 0, so the position differs from the previous iteration's
        // every time without drifting away. The node belongs to the innermost shell, outside the
        // queried sphere.
        wobble = wobble > 0.0f ? 0.0f : 0.001f;
        moving->setLocalPosition(start + Vec3(wobble));
        benchmark::DoNotOptimize(f.world->overlapSphere(center, 0.6f, kTarget));
    }
    moving->setLocalPosition(start);
}
BENCHMARK(BM_QueryAfterOneNodeMoved)->Unit(benchmark::kMicrosecond);

// Turning the whole planet moves every collider.
void BM_QueryAfterPlanetTurned(benchmark::State& state) {
    Field& f = field();
    float angle = 0.0f;
    for (auto _ : state) {
        angle += 1.0f;
        // Only the root's rotation is set; the hulls move because they hang below it.
        f.planet.root->setLocalRotation(euler(0.0f, angle, 0.0f));
        benchmark::DoNotOptimize(f.world->raycast({-10.0f, 0.13f, 0.07f}, kRight, 20.0f, kTarget));
    }
    // Undoes the turn for the benchmarks that share this planet.
    f.planet.root->setLocalRotation(kIdentity);
}
BENCHMARK(BM_QueryAfterPlanetTurned)->Unit(benchmark::kMillisecond);

// A block template as a planet's blocks are built from: the collider two levels below the root.
TemplateRef blockTemplate() {
    auto root = std::make_shared<Node>("Block");
    auto inner = root->createChild("inner");
    auto shape = inner->createChild("Shape");
    shape->setLocalScale({0.2f, kShellThickness, 0.2f});
    shape->attach(Collider::convex(unitHexPrism(), "Target"));
    return TemplateRef("Block", root);
}

// A planet's worth of clones, each posed on the sphere, and the first query that needs them all in
// place. Posed after it is made, every clone's collider first enters the collision tree at the
// template's pose, all in one spot, and is moved out again; posed by instantiate, it enters where it
// stays.
void clonePlanet(benchmark::State& state, bool posedByInstantiate) {
    auto engine = makeEngine();
    const TemplateRef source = blockTemplate();
    const int count = kShells * kCellsPerShell;
    for (auto _ : state) {
        state.PauseTiming();
        Scene& scene = engine->resetScene("Clones");
        Node* planet = scene.createNode("Planet").get();
        state.ResumeTiming();
        for (int i = 0; i < count; ++i) {
            Vec3 outward = latticeDirection(i % kCellsPerShell, kCellsPerShell);
            Vec3 position = outward * (kInnerRadius + (i / kCellsPerShell + 0.5f) * kShellThickness);
            Quat rotation = fromToRotation(kUp, outward);
            if (posedByInstantiate) {
                scene.instantiate(source, position, rotation, planet);
            } else {
                auto clone = scene.instantiate(source, planet);
                clone->setPose(position, rotation);
            }
        }
        benchmark::DoNotOptimize(
            scene.service<PhysicsWorld>().raycast({-10.0f, 0.13f, 0.07f}, kRight, 20.0f, kTarget));
    }
    state.counters["clones"] = count;
}

void BM_ClonesPosedAfterTheyAreMade(benchmark::State& state) {
    clonePlanet(state, false);
}
BENCHMARK(BM_ClonesPosedAfterTheyAreMade)->Unit(benchmark::kMillisecond);

void BM_ClonesPosedByInstantiate(benchmark::State& state) {
    clonePlanet(state, true);
}
BENCHMARK(BM_ClonesPosedByInstantiate)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
