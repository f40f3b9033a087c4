#pragma once
// A CPU particle system. The render system steps every enabled one once a frame in its Update
// (after game code) by the scaled delta times simulationSpeed: particles age and die, fall with
// gravityModifier times the world's gravity (0, -9.81, 0), move, take their colour and size
// over lifetime, then new ones are emitted by rate over time and bursts while the system is
// emitting. Each system has its own seeded random sequence, so runs repeat and the process's
// random sequence is left alone.
//
// Play starts emitting (from the start of the duration when stopped). Stop stops emitting and
// lets the live particles age out; StopAndClear also removes them. A system that does not loop
// stops emitting at the end of its duration. IsPlaying is true from Play until the system has
// stopped emitting and its last particle died. Emit adds particles at once, playing or not.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/bounds.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/render/material.h"

namespace engine {

enum class ParticleSystemSimulationSpace { Local, World };
enum class ParticleSystemShapeType { Sphere, Hemisphere, Cone };

struct Particle {
    Vector3 position{0.f};  // in the simulation space
    Vector3 velocity{0.f};
    Color startColor = Colors::white;
    Color color = Colors::white;
    float startSize = 1.f;
    float size = 1.f;
    float startLifetime = 1.f;
    float remainingLifetime = 1.f;
};

class ParticleSystem : public Component {
public:
    struct MainModule {
        float duration = 5.f;
        bool loop = true;
        float startLifetime = 5.f;
        float startSpeed = 5.f;
        float startSize = 1.f;
        Color startColor = Colors::white;
        int maxParticles = 1000;
        float gravityModifier = 0.f;
        float simulationSpeed = 1.f;
        bool playOnAwake = true;
        bool useUnscaledTime = false;
        ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    };
    struct Burst {
        float time = 0.f;  // seconds into the duration
        int count = 1;
    };
    struct EmissionModule {
        bool enabled = true;
        float rateOverTime = 10.f;  // particles per second
        std::vector<Burst> bursts;
    };
    // Particles leave from inside the shape, moving outward (the cone opens along local +z).
    struct ShapeModule {
        bool enabled = true;
        ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
        float radius = 1.f;
        float angle = 25.f;  // degrees from the cone's axis
    };
    // Multiplies the start colour and size from `start` at birth to `end` at death.
    struct OverLifetime {
        bool enabled = false;
        Color startColor = Colors::white;
        Color endColor = Colors::white;
        float startSize = 1.f;
        float endSize = 1.f;
    };

    ~ParticleSystem() override;

    MainModule main;
    EmissionModule emission;
    ShapeModule shape;
    OverLifetime overLifetime;
    std::shared_ptr<Material> material;
    uint64_t randomSeed = 1;

    void Play();
    void Stop();
    void StopAndClear();
    void Clear();
    void Emit(int count);
    // Steps the simulation by `deltaTime` seconds (before simulationSpeed); the render system's
    // per-frame call, public for tests and for warming a system up.
    void Simulate(float deltaTime);

    bool IsPlaying() const { return emitting || (played && !particles.empty()); }
    bool IsEmitting() const { return emitting; }
    int ParticleCount() const { return static_cast<int>(particles.size()); }
    std::span<const Particle> Particles() const { return particles; }
    // Seconds into the current duration.
    float time() const { return elapsed; }
    // World-space bounds of the live particles (their sizes included).
    Bounds bounds() const;
    Vector3 ToWorld(const Vector3& simulationPosition) const;

    static const std::vector<ParticleSystem*>& All();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void EmitOne();
    float NextRandom();  // [0, 1)

    std::vector<Particle> particles;
    bool emitting = false;
    bool played = false;
    float elapsed = 0.f;
    float emitDebt = 0.f;
    uint64_t randomState = 0;
    bool seeded = false;
};

}  // namespace engine
