/*
 * Runs particles on the CPU: EmitOne creates one at the origin or inside a shape, while Simulate
 * ages and moves the live ones and then works out how many to add. New particles come last in a
 * step, so they stay at their spawn point until the next one. Stored positions are read through
 * the current simulationSpace, so changing it while particles live reinterprets them. elapsed and
 * emitDebt carry the emission timing from step to step, and Play resets both.
 */
#include "engine/render/particle_system.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/instance_list.h"
#include "engine/render/render_system.h"

namespace engine {

namespace {
constexpr Vector3 kGravity{0.f, -9.81f, 0.f};
// Bursts and rate never emit more than this in one step, so a huge delta cannot stall a frame.
constexpr int kMaxEmitPerStep = 100000;
}  // namespace

ParticleSystem::~ParticleSystem() {
    // The list holds raw pointers, so this one must go before the object does or All would hand
    // out a dangling entry.
    InstanceList<ParticleSystem>::Remove(this);
}

void ParticleSystem::Awake() {
    if (main.playOnAwake) Play();
}

void ParticleSystem::OnEnable() {
    InstanceList<ParticleSystem>::Add(this);
    RenderSystem::Ensure();
}

void ParticleSystem::OnDisable() {
    InstanceList<ParticleSystem>::Remove(this);
}

const std::vector<ParticleSystem*>& ParticleSystem::All() {
    return InstanceList<ParticleSystem>::Items();
}

float ParticleSystem::NextRandom() {
    // The seed is read at the first draw, so randomSeed can be set after construction; changing it
    // later has no effect.
    if (!seeded) {
        randomState = randomSeed;
        seeded = true;
    }
    // splitmix64: small, fast and the same everywhere.
    uint64_t z = (randomState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Keeps the top 24 bits, which a float holds exactly, so the largest result is (2^24 - 1) /
    // 2^24 and never rounds up to 1.
    return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

void ParticleSystem::Play() {
    // Calling this while emitting does not restart the duration.
    if (emitting) return;
    // A stopped system starts its duration over.
    emitting = true;
    played = true;
    elapsed = 0.f;
    emitDebt = 0.f;
}

void ParticleSystem::Stop() {
    emitting = false;
}

void ParticleSystem::StopAndClear() {
    Stop();
    Clear();
}

void ParticleSystem::Clear() {
    particles.clear();
}

void ParticleSystem::Emit(int count) {
    count = std::min(count, kMaxEmitPerStep);
    for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
    // The limit is tested before any random draw, so a refused particle does not advance the
    // sequence.
    if (static_cast<int>(particles.size()) >= std::max(main.maxParticles, 0)) return;
    Vector3 direction = Vec3::forward;
    Vector3 offset{0.f};
    if (shape.enabled) {
        float u = NextRandom(), v = NextRandom();
        switch (shape.shapeType) {
            case ParticleSystemShapeType::Sphere:
            case ParticleSystemShapeType::Hemisphere: {
                // An even z in (-1, 1] with an even angle spreads directions evenly over the
                // sphere: u = 0.25 gives z = 0.5 and r = 0.866.
                float z = 1.f - 2.f * u;
                float r = std::sqrt(std::max(0.f, 1.f - z * z));
                float phi = 2.f * Mathf::PI * v;
                direction = {r * std::cos(phi), r * std::sin(phi), z};
                if (shape.shapeType == ParticleSystemShapeType::Hemisphere)
                    direction.z = std::abs(direction.z);
                // The cube root fills the volume evenly: half the radius encloses an eighth of it,
                // and a draw of 0.125 maps to 0.5.
                offset = direction * (shape.radius * std::cbrt(NextRandom()));
                break;
            }
            case ParticleSystemShapeType::Cone: {
                float phi = 2.f * Mathf::PI * u;
                float spread = std::sqrt(v);  // even over the disc
                Vector3 ring{std::cos(phi), std::sin(phi), 0.f};
                offset = ring * (shape.radius * spread);
                // Tilt grows with distance from the axis: with angle 25 and v = 0.25, spread is
                // 0.5, so the particle starts at half the radius and leans 12.5 degrees.
                float tilt = Mathf::Clamp(shape.angle, 0.f, 90.f) * Mathf::Deg2Rad * spread;
                direction = Normalized(ring * std::sin(tilt) + Vec3::forward * std::cos(tilt));
                break;
            }
        }
    }
    Particle p;
    p.velocity = direction * main.startSpeed;
    p.position = offset;
    // Converted once at birth, so later movement of the transform leaves these particles behind,
    // while local ones follow it.
    if (main.simulationSpace == ParticleSystemSimulationSpace::World) {
        p.position = transform().TransformPoint(offset);
        p.velocity = transform().TransformDirection(p.velocity);
    }
    p.startColor = p.color = main.startColor;
    p.startSize = p.size = main.startSize;
    // The floor keeps the age division in Simulate away from zero.
    p.startLifetime = p.remainingLifetime = std::max(main.startLifetime, 1e-4f);
    if (overLifetime.enabled) {
        p.color = p.startColor * overLifetime.startColor;
        p.size = p.startSize * overLifetime.startSize;
    }
    particles.push_back(p);
}

void ParticleSystem::Simulate(float deltaTime) {
    float dt = std::max(deltaTime, 0.f) * std::max(main.simulationSpeed, 0.f);
    if (dt <= 0.f) return;

    // Expired particles go first, which frees room under maxParticles for this step's emission.
    std::erase_if(particles, [dt](Particle& p) {
        p.remainingLifetime -= dt;
        return p.remainingLifetime <= 0.f;
    });
    // Gravity pulls down in world space; local particles feel it turned into the local frame.
    Vector3 gravity = kGravity * main.gravityModifier;
    if (main.simulationSpace == ParticleSystemSimulationSpace::Local && main.gravityModifier != 0.f)
        gravity = transform().InverseTransformDirection(gravity);
    for (Particle& p : particles) {
        // Velocity changes before position, so a particle at rest already falls 0.0981 in a first
        // step of 0.1 s at modifier 1.
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        if (overLifetime.enabled) {
            float age = 1.f - p.remainingLifetime / p.startLifetime;
            p.color = p.startColor * LerpColor(overLifetime.startColor, overLifetime.endColor, age);
            p.size = p.startSize * Mathf::Lerp(overLifetime.startSize, overLifetime.endSize, age);
        }
    }

    // Returning only here lets live particles finish after Stop.
    if (!emitting) return;
    float duration = std::max(main.duration, 1e-3f);
    float before = elapsed;
    float after = elapsed + dt;
    // Without looping the span is cut at the duration: from 4.9 with dt 0.3 and duration 5, end is
    // 5.0 instead of 5.2.
    float end = main.loop ? after : std::min(after, duration);
    int64_t toEmit = 0;
    if (emission.enabled) {
        // Fractions carry over: rate 10 at dt 0.016 adds 0.16 a step, so the seventh step reaches
        // 1.12, emits one and keeps 0.12.
        emitDebt += emission.rateOverTime * std::max(end - before, 0.f);
        int whole = static_cast<int>(std::min(emitDebt, static_cast<float>(kMaxEmitPerStep)));
        emitDebt -= static_cast<float>(whole);
        toEmit += whole;
        // A burst fires when the step's span [before, end) holds its time, in every loop the
        // span passes through; a burst at 0 so fires on the first step after Play.
        for (const Burst& b : emission.bursts) {
            if (b.time < 0.f || b.time >= duration || b.count <= 0) continue;
            // k is the first loop in which the burst is not already past. With duration 5, a burst
            // at 1 and a span of [4.5, 6.5), k = ceil(0.7) = 1, so it fires at 6; the next, at 11,
            // is outside.
            float k = std::max(0.f, std::ceil((before - b.time) / duration));
            for (int loops = 0; b.time + k * duration < end && loops < 1000; ++loops, k += 1.f) {
                toEmit += b.count;
                if (!main.loop) break;
            }
        }
    }
    // The 64-bit total is clamped before narrowing, so large burst counts cannot overflow the int.
    Emit(static_cast<int>(std::min<int64_t>(toEmit, kMaxEmitPerStep)));
    if (main.loop) {
        elapsed = std::fmod(after, duration);
    } else {
        elapsed = end;
        if (after >= duration) emitting = false;
    }
}

Vector3 ParticleSystem::ToWorld(const Vector3& p) const {
    return main.simulationSpace == ParticleSystemSimulationSpace::World ? p : transform().TransformPoint(p);
}

Bounds ParticleSystem::bounds() const {
    if (particles.empty()) return Bounds(transform().Position(), Vec3::zero);
    Vector3 first = ToWorld(particles.front().position);
    Vector3 lo = first, hi = first;
    float largest = 0.f;
    for (const Particle& p : particles) {
        Vector3 w = ToWorld(p.position);
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
        largest = std::max(largest, p.size);
    }
    Bounds b = Bounds::FromMinMax(lo, hi);
    // The margin comes from the largest particle wherever it sits, so the box can be looser than
    // the particles need.
    b.Expand(largest);
    return b;
}

}  // namespace engine
