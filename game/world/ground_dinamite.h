#pragma once
// A paint burst placed by authored content: it grows from its authored size to 14 times it at
// 14 per second (full size 13/14 s after it starts), its paint sphere growing with it so the
// mark spreads over the ground; at full size its particle systems stop emitting, and about
// 4 s later it destroys itself. Whatever moves it during a frame, it stands at its starting
// position once the frame's updates are done.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/paint_sphere.h"
#include "engine/render/particle_system.h"

class PlayerController;

class GroundDinamite : public engine::Component {
public:
    static constexpr float kFullScale = 14.f;
    static constexpr float kGrowthPerSecond = 14.f;

    // Authored.
    std::vector<engine::Ref<engine::ParticleSystem>> allSystems;
    engine::Ref<engine::PaintSphere> spherePaint;

    float scaler = 1.f;
    float killTimer = 4.f;

    // The mower, found on first use.
    PlayerController* PlayerReference();

    ~GroundDinamite() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;

    float StartingSphereRadius() const { return startingSphereRadius; }
    const engine::Vector3& StartingPosition() const { return startingPosition; }

private:
    engine::Ref<PlayerController> playerReference;
    float startingSphereRadius = 0.f;
    engine::Vector3 startingPosition{0.f};
    bool emissionStopped = false;
};
