#pragma once
// A particle effect simulated on the CPU in update(), so it runs the same headless. It emits for
// `duration` seconds (again and again when looping): `rate` particles per second plus bursts at set
// times. Particles fly out of the node's position in a cone of half-angle `spread` about `direction`
// (local), fall with `gravity`, and go from start to end size and colour over their lifetime.
// Particles live in world space: moving the node later does not drag the flying ones along.
// Soft particles are round puffs that fade at their rim (dust, smoke, sparks); solid ones are
// hard-edged tumbling bits (the chunks of a broken block).

#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace eng {

struct ParticleBurst {
    float time = 0.0f;  // seconds into the cycle
    int count = 10;

    void describe(Fields& f) {
        f.field("time", time);
        f.field("count", count);
    }
};

struct Particle {
    Vec3 position{0.0f};
    Vec3 velocity{0.0f};
    float age = 0.0f;
    float lifetime = 1.0f;
    float size = 0.0f;          // current
    Vec4 color{1.0f};           // current
    Vec4 startColor{1.0f};      // this particle's own, see ParticleSystem::altShare
    float angle = 0.0f;         // radians, about the line of sight
    float angularSpeed = 0.0f;  // radians per second
};

class ParticleSystem : public ComponentOf<ParticleSystem> {
  public:
    static constexpr const char* kTypeName = "ParticleSystem";

    float duration = 1.0f;
    bool looping = true;
    bool playOnStart = true;
    float rate = 10.0f;  // particles per second while playing
    std::vector<ParticleBurst> bursts;
    float lifetime = 1.0f;
    float lifetimeVariation = 0.0f;  // 0..1, share of the lifetime drawn at random
    float speed = 2.0f;
    float speedVariation = 0.0f;  // 0..1
    Vec3 direction{0.0f, 1.0f, 0.0f};
    float spread = 30.0f;      // degrees; 180 sends particles every way
    float shapeRadius = 0.0f;  // particles start anywhere in a ball of this radius
    float gravity = 0.0f;      // world units per second squared, downwards
    float drag = 0.0f;         // share of the speed lost per second
    float startSize = 0.2f;
    float endSize = 0.0f;
    Vec4 startColor{1.0f};
    Vec4 endColor{1.0f, 1.0f, 1.0f, 0.0f};
    // This share of the particles (0..1, drawn at random) starts in altStartColor instead, so one
    // burst can mix two colours (a grass block's green top and its brown soil).
    Vec4 altStartColor{1.0f};
    float altShare = 0.0f;
    bool additive = false;
    // Hard-edged square bits instead of soft round puffs.
    bool solid = false;
    // Each particle turns at up to this many degrees per second, either way.
    float spin = 0.0f;
    int maxParticles = 1000;

    void describe(Fields& f) override;
    void created() override;
    void start() override;
    void update() override;
    void removed() override;

    void play();
    // Ends the emission; particles in flight live out their lifetime.
    void stop();
    // Drops every particle, moves the node to `position` and plays from the start.
    void restart(const Vec3& position);
    void clear() { particles_.clear(); }

    // Advances the effect by `dt` seconds (update() calls it with the frame's duration).
    void simulate(float dt);

    bool isPlaying() const { return playing_; }
    // Playing or still showing particles.
    bool isAlive() const { return playing_ || !particles_.empty(); }
    size_t particleCount() const { return particles_.size(); }
    const std::vector<Particle>& particles() const { return particles_; }
    // Seconds into the current cycle.
    float time() const { return time_; }

  private:
    void emit(int count);
    void emitDue(float from, float to);
    void age(float dt);

    std::vector<Particle> particles_;
    bool playing_ = false;
    float time_ = 0.0f;
    float rateDebt_ = 0.0f;
};

}  // namespace eng
