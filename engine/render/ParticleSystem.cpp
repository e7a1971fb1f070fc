/*
 * Runs a particle effect on the CPU: each update ages the flying particles, then emits what the
 * rate and the bursts owe for the time that passed. play() and simulate() share the cycle time and
 * the fraction of a particle still owed, while emit() is the one place where particles are made,
 * up to maxParticles. Updating is switched off once nothing plays or flies, and play() switches it
 * on again.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Random.h"
#include "engine/render/RenderRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Node.h"

namespace eng {

void ParticleSystem::describe(Fields& f) {
    f.field("duration", duration);
    f.field("looping", looping);
    f.field("playOnStart", playOnStart);
    f.field("rate", rate);
    f.field("bursts", bursts);
    f.field("lifetime", lifetime);
    f.field("lifetimeVariation", lifetimeVariation);
    f.field("speed", speed);
    f.field("speedVariation", speedVariation);
    f.field("direction", direction);
    f.field("spread", spread);
    f.field("shapeRadius", shapeRadius);
    f.field("gravity", gravity);
    f.field("drag", drag);
    f.field("startSize", startSize);
    f.field("endSize", endSize);
    f.field("startColor", startColor);
    f.field("endColor", endColor);
    f.field("altStartColor", altStartColor);
    f.field("altShare", altShare);
    f.field("additive", additive);
    f.field("solid", solid);
    f.field("spin", spin);
    f.field("maxParticles", maxParticles);
}

void ParticleSystem::created() {
    scene().service<RenderRegistry>().add(this);
}

void ParticleSystem::removed() {
    RenderRegistry::leave(scene(), this);
}

// An effect with nothing playing or flying costs its scene nothing until it plays again.
void ParticleSystem::start() {
    if (playOnStart && !playing_)
        play();
    setUpdating(isAlive());
}

void ParticleSystem::update() {
    simulate(engine().clock().deltaTime());
    setUpdating(isAlive());
}

void ParticleSystem::play() {
    if (playing_)
        return;
    // An effect that died out no longer gets update(), so it has to be woken here.
    setUpdating(true);
    playing_ = true;
    time_ = 0.0f;
    rateDebt_ = 0.0f;
    // Emits the bursts set at time 0. The interval leaves out its lower end, so it has to start
    // below zero to include them.
    emitDue(-1.0f, 0.0f);
}

void ParticleSystem::stop() {
    playing_ = false;
}

void ParticleSystem::restart(const Vec3& position) {
    particles_.clear();
    if (hasNode())
        node().setPosition(position);
    // play() returns at once while an effect is playing, so the flag is dropped first to force a
    // fresh cycle.
    playing_ = false;
    play();
}

void ParticleSystem::simulate(float dt) {
    if (dt < 0.0f)
        dt = 0.0f;
    // Ageing comes before emission, so particles born in this step start at age 0 and are not
    // moved until the next one. It also runs after stop(), which lets the last particles finish.
    age(dt);
    if (!playing_)
        return;
    // The floor keeps a duration of 0 from giving steps of no length, with which a looping effect
    // would never leave the loop below.
    float cycle = std::max(duration, 1e-4f);
    float remaining = dt;
    // A long frame may cross the end of several cycles; emit each part in turn.
    while (playing_ && remaining > 0.0f) {
        float step = std::min(remaining, cycle - time_);
        float from = time_;
        time_ += step;
        remaining -= step;
        // Carries fractions over between steps: at rate 10 and steps of 0.016 s the debt grows by
        // 0.16, so the seventh step reaches 1.12, emits one particle and keeps 0.12.
        rateDebt_ += rate * step;
        int due = static_cast<int>(rateDebt_);
        rateDebt_ -= static_cast<float>(due);
        emit(due);
        emitDue(from, time_);
        if (time_ >= cycle - 1e-6f) {
            if (looping) {
                time_ = 0.0f;
                emitDue(-1.0f, 0.0f);
            } else {
                playing_ = false;
            }
        }
    }
}

// Bursts whose time lies in (from, to].
void ParticleSystem::emitDue(float from, float to) {
    for (const ParticleBurst& burst : bursts)
        if (burst.time > from && burst.time <= to)
            emit(burst.count);
}

void ParticleSystem::age(float dt) {
    Vec3 fall(0.0f, -gravity * dt, 0.0f);
    // With drag 2 and a step of 0.1 s, 0.8 of the velocity is kept. A step of 1 s would give -1
    // and reverse the motion, hence the floor at 0.
    float keep = std::max(0.0f, 1.0f - drag * dt);
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity = (p.velocity + fall) * keep;
        p.position += p.velocity * dt;
        p.angle += p.angularSpeed * dt;
        float t = std::clamp(p.age / std::max(p.lifetime, 1e-4f), 0.0f, 1.0f);
        p.size = startSize + (endSize - startSize) * t;
        p.color = p.startColor + (endColor - p.startColor) * t;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
}

void ParticleSystem::emit(int count) {
    if (count <= 0)
        return;
    Random& random = Random::effects();
    Vec3 origin = hasNode() ? node().position() : Vec3(0.0f);
    Quat rotation = hasNode() ? node().rotation() : kIdentity;
    Vec3 axis = glm::length(direction) > 1e-6f ? glm::normalize(direction) : kUp;
    Quat toAxis = fromToRotation(kUp, axis);
    // The cosine bounds the height drawn below: a spread of 30 degrees gives 0.866 to 1, and 180
    // gives -1 to 1, the whole sphere.
    float cosSpread = std::cos(std::clamp(spread, 0.0f, 180.0f) * kDegToRad);
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        // Uniform over the spherical cap about +y, then turned onto the emission axis.
        float y = random.range(cosSpread, 1.0f);
        float around = random.range(0.0f, 2.0f * kPi);
        float ring = std::sqrt(std::max(0.0f, 1.0f - y * y));
        Vec3 local(ring * std::cos(around), y, ring * std::sin(around));
        Vec3 dir = rotation * (toAxis * local);
        Particle p;
        p.position = origin + random.insideUnitSphere() * shapeRadius;
        // Variation only takes away: speed 2 with variation 0.5 and a draw of 0.5 gives 1.5.
        p.velocity = dir * speed * (1.0f - speedVariation * random.value());
        p.lifetime = lifetime * (1.0f - lifetimeVariation * random.value());
        p.size = startSize;
        p.startColor = altShare > 0.0f && random.value() < altShare ? altStartColor : startColor;
        p.color = p.startColor;
        if (spin != 0.0f) {
            p.angle = random.range(0.0f, 2.0f * kPi);
            p.angularSpeed = random.range(-spin, spin) * kDegToRad;
        }
        particles_.push_back(p);
    }
}

}  // namespace eng
