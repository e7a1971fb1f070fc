#include "planet/BlockCulling.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "engine/render/RenderLibrary.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Node.h"
#include "mining/Block.h"

namespace game {

namespace {

// Blocks whose renderers are listed in one frame.
constexpr size_t kListedPerFrame = 256;
// A shell with more than this share of its blocks open hides nothing: it is coming apart (the victory),
// and looking for holes would cost more than drawing it.
constexpr size_t kMostHolesShare = 4;
// Lines that meet a shell's sphere more slantwise than this are not trusted to it: their crossings
// spread too far to check.
constexpr float kSlantestCrossing = 0.25f;
// Room for the shells' curvature and rounding, in planet units.
constexpr float kMargin = 0.05f;
// How far, in planet units, the eye may move before the intact blocks' answers are worked out again. The
// gameplay camera drifts a little most frames; a wider slack hides fewer blocks at the edges of what is
// seen.
constexpr float kEyeSlack = 0.1f;
// The core's mesh is a ball of flat facets, a little inside its round radius.
constexpr float kCoreFacetShare = 0.9f;

float squared(float x) {
    return x * x;
}

float squaredDistance(const eng::Vec3& a, const eng::Vec3& b) {
    const eng::Vec3 d = a - b;
    return glm::dot(d, d);
}

// Points binned in cubes about as wide as a shell's cells (a shell's points lie on a sphere, the cubes
// fill the box round it), so that a point's near neighbours are found in the cubes round its own.
class PointGrid {
  public:
    explicit PointGrid(const std::vector<eng::Vec3>& points) : points_(points) {
        eng::Vec3 low(std::numeric_limits<float>::infinity());
        eng::Vec3 high(-std::numeric_limits<float>::infinity());
        for (const eng::Vec3& point : points) {
            low = glm::min(low, point);
            high = glm::max(high, point);
        }
        const eng::Vec3 extent = glm::max(high - low, eng::Vec3(1e-6f));
        const float surface = 2.0f * (extent.x * extent.y + extent.y * extent.z + extent.z * extent.x);
        cube_ = std::max(std::sqrt(surface / static_cast<float>(points.size())), 1e-6f);
        cube_ =
            std::max(cube_, std::max({extent.x, extent.y, extent.z}) / static_cast<float>(kMostCubesAcross));
        origin_ = low;
        for (int axis = 0; axis < 3; ++axis)
            cubes_[axis] = static_cast<int>(extent[axis] / cube_) + 1;
        // Counting sort of the points by cube.
        first_.assign(static_cast<size_t>(cubes_[0]) * cubes_[1] * cubes_[2] + 1, 0);
        for (const eng::Vec3& point : points)
            ++first_[indexOf(cubeOf(point)) + 1];
        for (size_t i = 1; i < first_.size(); ++i)
            first_[i] += first_[i - 1];
        order_.resize(points.size());
        std::vector<uint32_t> filled(first_.begin(), first_.end() - 1);
        for (uint32_t i = 0; i < points.size(); ++i)
            order_[filled[indexOf(cubeOf(points[i]))]++] = i;
    }

    // The distance from point `i` to its nearest other point, or infinity when it is alone.
    float nearestTo(uint32_t i) const {
        const eng::Vec3& point = points_[i];
        const glm::ivec3 at = cubeOf(point);
        float nearest = std::numeric_limits<float>::infinity();
        for (int x = std::max(at.x - 1, 0); x <= std::min(at.x + 1, cubes_[0] - 1); ++x)
            for (int y = std::max(at.y - 1, 0); y <= std::min(at.y + 1, cubes_[1] - 1); ++y)
                for (int z = std::max(at.z - 1, 0); z <= std::min(at.z + 1, cubes_[2] - 1); ++z) {
                    const size_t cube = indexOf({x, y, z});
                    for (uint32_t k = first_[cube]; k < first_[cube + 1]; ++k)
                        if (order_[k] != i)
                            nearest = std::min(nearest, squaredDistance(point, points_[order_[k]]));
                }
        // Nothing within a cube's width: whatever is nearest may lie beyond the cubes looked at.
        if (nearest > cube_ * cube_)
            for (uint32_t j = 0; j < points_.size(); ++j)
                if (j != i)
                    nearest = std::min(nearest, squaredDistance(point, points_[j]));
        return std::sqrt(nearest);
    }

  private:
    static constexpr int kMostCubesAcross = 128;

    glm::ivec3 cubeOf(const eng::Vec3& point) const {
        glm::ivec3 at((point - origin_) / cube_);
        return glm::clamp(at, glm::ivec3(0), glm::ivec3(cubes_[0] - 1, cubes_[1] - 1, cubes_[2] - 1));
    }
    size_t indexOf(const glm::ivec3& at) const {
        return (static_cast<size_t>(at.x) * cubes_[1] + at.y) * cubes_[2] + at.z;
    }

    const std::vector<eng::Vec3>& points_;
    eng::Vec3 origin_{0.0f};
    float cube_ = 1.0f;
    int cubes_[3] = {1, 1, 1};
    std::vector<uint32_t> first_;  // per cube, where its points start in order_
    std::vector<uint32_t> order_;  // point indices, cube by cube
};

// The farthest any of `points` lies from its nearest neighbour: every point of a closed tiling lies
// nearer than that to the centre of some cell.
float widestSpacing(const std::vector<eng::Vec3>& points) {
    if (points.size() < 2)
        return 0.0f;
    PointGrid grid(points);
    float widest = 0.0f;
    for (uint32_t i = 0; i < points.size(); ++i)
        widest = std::max(widest, grid.nearestTo(i));
    return widest;
}

// How far out from the planet's centre the mesh of `renderer` reaches: along the way out through its
// node (the largest support of its vertices), and a bounding radius across it.
float outerReachOf(eng::MeshRenderer& renderer, const glm::mat4& worldToPlanet) {
    const eng::MeshData& mesh = eng::RenderLibrary::shared().mesh(renderer.meshId());
    if (mesh.vertices.empty())
        return 0.0f;
    glm::mat4 toPlanet = worldToPlanet * renderer.node().localToWorld();
    eng::Vec3 origin(toPlanet[3]);
    float length = glm::length(origin);
    eng::Vec3 out = length > 0.0f ? origin / length : eng::Vec3(0.0f, 0.0f, 1.0f);
    eng::Vec3 along = glm::transpose(glm::mat3(toPlanet)) * out;
    float support = -std::numeric_limits<float>::infinity();
    for (const eng::MeshVertex& vertex : mesh.vertices)
        support = std::max(support, glm::dot(vertex.position, along));
    float across =
        mesh.boundingRadius * std::sqrt(std::max({glm::dot(eng::Vec3(toPlanet[0]), eng::Vec3(toPlanet[0])),
                                                  glm::dot(eng::Vec3(toPlanet[1]), eng::Vec3(toPlanet[1])),
                                                  glm::dot(eng::Vec3(toPlanet[2]), eng::Vec3(toPlanet[2]))}));
    return std::sqrt(squared(length + support) + squared(across));
}

}  // namespace

float BlockCulling::Sight::spreadAt(float t) const {
    return t * radius / std::sqrt(std::max(squared(length) - squared(radius), 1e-12f)) + slack;
}

void BlockCulling::watch(const std::vector<std::vector<eng::Node*>>& shells, eng::Node* core) {
    // The kept answers and open blocks point into the shells.
    keptHidden_.clear();
    open_.clear();
    kept_ = false;
    shells_.clear();
    core_.reset();
    listed_ = 0;
    listedInShell_ = 0;
    watchedInFrame_ = engine().clock().frameCount();
    setUpdating(true);
    glm::mat4 worldToPlanet = glm::inverse(node().localToWorld());
    for (const auto& blocks : shells) {
        Shell shell;
        std::vector<eng::Vec3> centres;
        for (eng::Node* block : blocks) {
            if (!block)
                continue;
            if (!shell.layer)
                shell.layer = block->parent() ? block->parent()->shared_from_this() : nullptr;
            shell.blocks.push_back(watchedFor(*block, worldToPlanet));
            centres.push_back(shell.blocks.back().builtCenter);
        }
        if (shell.blocks.empty())
            continue;
        float sum = std::accumulate(centres.begin(), centres.end(), 0.0f,
                                    [](float total, const eng::Vec3& c) { return total + glm::length(c); });
        shell.radius = sum / static_cast<float>(centres.size());
        shell.spacing = widestSpacing(centres);
        shells_.push_back(std::move(shell));
    }
    // Lines from outside cross the shells' spheres from the outermost in.
    std::sort(shells_.begin(), shells_.end(),
              [](const Shell& a, const Shell& b) { return a.radius > b.radius; });
    if (core) {
        core_ = std::make_unique<Core>();
        core_->watched = watchedFor(*core, worldToPlanet);
        listRenderers(core_->watched, worldToPlanet);
        // The largest ball drawn at the core's centre is what stays solid.
        for (auto& ref : core_->watched.renderers) {
            eng::MeshRenderer* renderer = ref.get();
            if (!renderer || renderer->mesh.kind != "sphere")
                continue;
            eng::MeshRenderer::Bounds bounds = renderer->worldBounds();
            eng::Vec3 centre(worldToPlanet * eng::Vec4(bounds.center, 1.0f));
            float scale = glm::length(eng::Vec3(worldToPlanet[0]));
            if (glm::distance(centre, core_->watched.builtCenter) < kMargin)
                core_->solidRadius = std::max(core_->solidRadius, kCoreFacetShare * bounds.radius * scale);
        }
    }
}

BlockCulling::Watched BlockCulling::watchedFor(eng::Node& block, const glm::mat4& worldToPlanet) const {
    Watched watched;
    watched.node = block.shared_from_this();
    watched.block.assignFrom(block);
    watched.builtCenter = eng::Vec3(worldToPlanet * eng::Vec4(block.position(), 1.0f));
    watched.builtPosition = block.localPosition();
    watched.builtRotation = block.localRotation();
    return watched;
}

// Every renderer below the block (its resource's too) and the sphere round them all.
void BlockCulling::listRenderers(Watched& watched, const glm::mat4& worldToPlanet) {
    eng::Node* block = watched.node.get();
    if (!block)
        return;
    std::vector<eng::MeshRenderer*> renderers;
    block->getComponentsInChildren(renderers, true);
    watched.renderers.clear();
    watched.radius = 0.0f;
    watched.outerReach = 0.0f;
    float scale = glm::length(eng::Vec3(worldToPlanet[0]));
    eng::Vec3 centre(worldToPlanet * eng::Vec4(block->position(), 1.0f));
    for (eng::MeshRenderer* renderer : renderers) {
        watched.renderers.emplace_back(
            std::static_pointer_cast<eng::MeshRenderer>(renderer->shared_from_this()));
        eng::MeshRenderer::Bounds bounds = renderer->worldBounds();
        eng::Vec3 at(worldToPlanet * eng::Vec4(bounds.center, 1.0f));
        watched.radius = std::max(watched.radius, glm::distance(at, centre) + bounds.radius * scale);
        watched.outerReach = std::max(watched.outerReach, outerReachOf(*renderer, worldToPlanet));
    }
    watched.children = block->children().size();
    ++listings_;
}

bool BlockCulling::stillIntact(const Watched& watched) const {
    eng::Node* block = watched.now;
    Block* component = watched.block.get();
    if (!block || !component || component->wasExploded() || !block->activeSelf())
        return false;
    eng::Node* inner = component->inner.get();
    eng::Node* model = component->model.get();
    if (!inner || !inner->activeSelf() || !model || !model->activeSelf())
        return false;
    return block->localPosition() == watched.builtPosition && block->localRotation() == watched.builtRotation;
}

// A block never closes again once open (blocks do not heal), so only the intact ones are looked at.
// True when the block opened in this look.
bool BlockCulling::lookAt(Watched& watched) const {
    watched.now = watched.node.get();
    bool opens = !watched.opened && !stillIntact(watched);
    if (opens)
        watched.opened = true;
    watched.intact = !watched.opened;
    return opens;
}

// Also lists anew the renderers of a block that got children since (a resource placed in it). True when
// anything the kept answers depend on changed: a block opened or its renderers changed, a shell was
// switched on or off, the core opened.
bool BlockCulling::findHoles(const glm::mat4& worldToPlanet) {
    bool changed = false;
    open_.clear();
    for (Shell& shell : shells_) {
        shell.holes.clear();
        eng::Node* layer = shell.layer.get();
        bool shown = layer && layer->activeInHierarchy();
        for (Watched& watched : shell.blocks) {
            bool wasIntact = watched.intact;
            changed = lookAt(watched) || changed;
            watched.intact = watched.intact && shown;
            changed = changed || watched.intact != wasIntact;
            if (!watched.intact)
                shell.holes.push_back(watched.builtCenter);
            eng::Node* block = watched.now;
            // Not listed yet (drawn until it is), or gone.
            if (!block || watched.children == kNotListed)
                continue;
            if (block->children().size() != watched.children)
                listRenderers(watched, worldToPlanet);
            if (!watched.intact)
                open_.push_back(&watched);
        }
        bool seals = shell.holes.size() * kMostHolesShare <= shell.blocks.size();
        changed = changed || seals != shell.seals;
        shell.seals = seals;
        boundHoles(shell);
    }
    if (core_) {
        bool wasIntact = core_->watched.intact;
        lookAt(core_->watched);
        eng::Node* core = core_->watched.now;
        core_->watched.intact = core_->watched.intact && core->activeInHierarchy();
        changed = changed || core_->watched.intact != wasIntact;
    }
    return changed;
}

// A sphere round every hole of the shell (not the smallest, but cheap and sure).
void BlockCulling::boundHoles(Shell& shell) {
    if (shell.holes.empty())
        return;
    eng::Vec3 sum(0.0f);
    for (const eng::Vec3& hole : shell.holes)
        sum += hole;
    shell.holesCentre = sum / static_cast<float>(shell.holes.size());
    shell.holesRadius = 0.0f;
    for (const eng::Vec3& hole : shell.holes)
        shell.holesRadius = std::max(shell.holesRadius, glm::distance(hole, shell.holesCentre));
}

// The lines pass through the core's ball, which lies before the block on them.
bool BlockCulling::coreHides(const Sight& sight) const {
    if (!core_ || !core_->watched.intact || core_->solidRadius <= 0.0f)
        return false;
    eng::Vec3 toCore = core_->watched.builtCenter - sight.eye;
    float nearest = glm::dot(toCore, sight.direction);
    if (nearest <= sight.slack || nearest >= sight.length - sight.radius - sight.slack)
        return false;
    float miss = glm::length(toCore - sight.direction * nearest);
    return miss + sight.spreadAt(nearest) < core_->solidRadius;
}

// Walks the shells' spheres in the order the lines cross them, from the eye in, looking for a crossing
// sealed by intact blocks before the lines reach the block.
bool BlockCulling::shellsHide(const Sight& sight, float outerReach) const {
    for (const Shell& shell : shells_) {
        float b = glm::dot(sight.eye, sight.direction);
        float c = glm::dot(sight.eye, sight.eye) - squared(shell.radius);
        float discriminant = b * b - c;
        if (discriminant <= 0.0f)
            return false;  // the line misses this sphere and every one inside it
        float t = -b - std::sqrt(discriminant);
        // The block lies wholly inside the sphere, or the crossing comes before the block's sphere.
        bool before = outerReach < shell.radius || t < sight.length - sight.radius - sight.slack;
        if (!before)
            return false;
        eng::Vec3 crossing = sight.eye + sight.direction * t;
        float facing = -glm::dot(sight.direction, crossing) / shell.radius;
        if (t <= sight.slack || !shell.seals || facing < kSlantestCrossing)
            continue;
        float reach = sight.spreadAt(t) / facing + shell.spacing + kMargin;
        if (sealedAt(shell, crossing, reach))
            return true;
    }
    return false;
}

bool BlockCulling::sealedAt(const Shell& shell, const eng::Vec3& point, float reach) const {
    // Holes gather in a crater or two: most crossings lie far from all of them.
    if (shell.holes.empty() || glm::distance(point, shell.holesCentre) >= shell.holesRadius + reach)
        return true;
    float reachSquared = squared(reach);
    for (const eng::Vec3& hole : shell.holes) {
        eng::Vec3 d = hole - point;
        if (glm::dot(d, d) < reachSquared)
            return false;
    }
    return true;
}

void BlockCulling::hide(const Watched& watched, const eng::CullView& view) {
    for (const auto& ref : watched.renderers)
        if (eng::MeshRenderer* renderer = ref.get())
            renderer->hideIn(view.frame);
}

// Listing a block's renderers is most of what it costs to watch it: a few hundred each frame after the
// build keeps it out of the frame that builds the planet, drawn or not.
void BlockCulling::update() {
    // The frame that built the planet has done enough; until listed, a block is simply drawn.
    if (engine().clock().frameCount() == watchedInFrame_)
        return;
    size_t toList = kListedPerFrame;
    if (listed_ == shells_.size() || shells_.empty()) {
        setUpdating(false);
        return;
    }
    glm::mat4 worldToPlanet = glm::inverse(node().localToWorld());
    for (; listed_ < shells_.size() && toList > 0; ++listed_) {
        std::vector<Watched>& blocks = shells_[listed_].blocks;
        for (; listedInShell_ < blocks.size() && toList > 0; ++listedInShell_, --toList)
            listRenderers(blocks[listedInShell_], worldToPlanet);
        if (listedInShell_ < blocks.size())
            return;
        listedInShell_ = 0;
    }
}

// Every pose the shells' blocks are seen in: the planet's and its shells' (each count only grows).
uint64_t BlockCulling::shellsPose() const {
    uint64_t pose = node().transformVersion();
    for (const Shell& shell : shells_)
        if (eng::Node* layer = shell.layer.get())
            pose += layer->transformVersion();
    return pose;
}

bool BlockCulling::keptHidesFit(const eng::Vec3& eye) const {
    return kept_ && keptListings_ == listings_ && keptShellsPose_ == shellsPose() &&
           squaredDistance(eye, keptEye_) <= squared(kEyeSlack);
}

// Asks of every intact listed block, in the frustum or not (the kept answers outlive the frustum), whether
// it is hidden from every eye within kEyeSlack of `eye`.
void BlockCulling::keepHides(const eng::Vec3& eye, const glm::mat4& worldToPlanet) {
    keptHidden_.clear();
    for (Shell& shell : shells_)
        for (Watched& watched : shell.blocks) {
            if (watched.intact && watched.children != kNotListed &&
                hides(watched, eye, worldToPlanet, kEyeSlack))
                keptHidden_.push_back(&watched);
        }
    kept_ = true;
    keptEye_ = eye;
    keptShellsPose_ = shellsPose();
    keptListings_ = listings_;
}

bool BlockCulling::hides(const Watched& watched, const eng::Vec3& eye, const glm::mat4& worldToPlanet,
                         float slack) const {
    eng::Vec3 centre(worldToPlanet * eng::Vec4(watched.now->position(), 1.0f));
    eng::Vec3 toBlock = centre - eye;
    float length = glm::length(toBlock);
    float radius = watched.radius + slack;
    if (length <= radius + slack)
        return false;
    Sight sight{eye, toBlock / length, length, radius, slack};
    // A block off its built pose reaches who knows how far out.
    float outerReach = watched.intact ? watched.outerReach : std::numeric_limits<float>::infinity();
    return coreHides(sight) || shellsHide(sight, outerReach);
}

void BlockCulling::cull(const eng::CullView& view) {
    hiddenBlocks_ = 0;
    if (shells_.empty())
        return;
    const glm::mat4& planetToWorld = node().localToWorld();
    glm::mat4 worldToPlanet = glm::inverse(planetToWorld);
    float scale = glm::length(eng::Vec3(planetToWorld[0]));
    eng::Vec3 eye(worldToPlanet * eng::Vec4(view.eye, 1.0f));
    if (findHoles(worldToPlanet) || !keptHidesFit(eye))
        keepHides(eye, worldToPlanet);
    for (const Watched* watched : keptHidden_)
        hide(*watched, view);
    hiddenBlocks_ = keptHidden_.size();
    for (Watched* watched : open_) {
        // What is out of the frustum is left out anyway.
        if (!view.sees(watched->now->position(), watched->radius * scale))
            continue;
        if (hides(*watched, eye, worldToPlanet, 0.0f)) {
            hide(*watched, view);
            ++hiddenBlocks_;
        }
    }
}

}  // namespace game
