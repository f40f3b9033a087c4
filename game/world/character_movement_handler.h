#pragma once
// The mower's movement handler: the one entry for steering (the player's drag, stops, ship
// buildings, the pet, the draw-a-path mode, test tools). Enabling and disabling this component
// is how the game hands driving to the player and takes it back.
//
// The movement vector eases toward what is asked for at 500 units per second per second and
// stops at once when nothing is asked. In each physics step the mower is put on the ground a
// little ahead of where it stands: a ray is cast down from above the point it would reach, a
// hit on the blocking layer (or that point lying inside a blocker) keeps it where it is, a hit
// on the ground moves it there, and a miss widens the ray to spheres up to radius 5 before
// giving up for that step.
//
// Slowdowns come from the cutting rule and wall hits; each lives 0.3 s after its last refresh,
// and the smallest factor of the live ones slows the mower. The red state (IsBigSlowed) holds
// while only big slowdowns are live and the last big one is under 0.3 s old; it slows the mower
// to the remote `SlowdownWhenRed` factor instead.
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/rigidbody.h"
#include "game/world/world_layers.h"

class CharacterMovementHandler : public engine::Component {
public:
    struct SlowDownDetails {
        float health = 0.f;
        double timeStart = 0.0;  // game time of creation or last refresh
        float slowdown = 1.f;    // the speed factor, 0 to 1
        bool isBigSlow = false;
    };

    static constexpr float kAcceleration = 500.f;  // units per second per second
    static constexpr float SlowDownTimeMax = 0.3f;
    static constexpr float kPushBackStrength = 45.f;
    static constexpr float kPushBackDecay = 25.f;  // per second, of the remaining push
    static constexpr float kRotationSpeed = 8.f;
    static constexpr float kCameraLead = 0.35f;
    static constexpr float kCameraLeadSpeed = 2.f;
    static constexpr float kRayHeight = 5.f;
    static constexpr float kPlanetRayHeight = 50.f;
    static constexpr float kSphereStep = 0.1f;
    static constexpr float kSphereMaxRadius = 5.f;
    static constexpr float kBlockerProbeRadius = 0.05f;
    static constexpr int kGroundLayer = WorldLayers::Ground;
    static constexpr int kSecondGroundLayer = WorldLayers::SecondGround;
    static constexpr int kBlockingLayer = WorldLayers::Blocking;

    // Authored.
    engine::Ref<engine::Rigidbody> controller;             // the mower's body; its own when empty
    engine::Ref<engine::GameObject> cameraFocusTransform;  // the point the in-game cameras follow

    float MaxMovementSpeed = 100.f;
    // When false a movement does not move the mower.
    bool CanMove = true;
    // Stored; nothing reads it.
    bool CanRotate = true;
    // The smallest factor of the live slowdowns, 1 with none.
    float SlowDownMultiplier = 1.f;
    double LastBigSlowTime = -10.0;

    ~CharacterMovementHandler() override;
    void Awake() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // With a direction the movement eases toward it (y dropped, at most MaxMovementSpeed long);
    // without one it stops at once. With `showIndicator` the knob follows.
    void SetMovementStatus(bool moving, std::optional<engine::Vector3> direction = {},
                           std::optional<engine::Vector3> startPoint = {}, bool showIndicator = false);
    // A contact that slows the mower; one with the same factor as a live one only refreshes it.
    void TryAddSlowdown(float health, float slowdown, bool big);
    // Knocks the mower back: 45 units along `direction`, halving every physics step of 0.02 s.
    void AddPushBack(const engine::Vector3& direction);
    bool IsBigSlowed() const;
    // Ground (layers 3 and 9) anywhere below the mower.
    bool IsGrounded() const;
    // Switches to a round planet island whose centre is `centre`.
    void ActivatePlanet(engine::GameObject& centre);

    const engine::Vector3& MovementVector() const { return movementVector; }
    const engine::Vector3& PushBack() const { return pushBack; }
    const engine::Vector3& LastMovementOffsetVector() const { return lastMovementOffsetVector; }
    const std::vector<SlowDownDetails>& AllSlowDownDetails() const { return allSlowDownDetails; }
    engine::GameObject* CameraFocusTransform() const { return cameraFocusTransform.Get(); }
    engine::Rigidbody* Controller() const { return controller.Get(); }
    engine::GameObject* NormalConformer() const { return normalConformer.Get(); }
    engine::GameObject* RotationHelper() const { return rotationHelper.Get(); }

    static int GroundMask();
    static int BlockingMask();

private:
    void RecomputeSlowDownMultiplier();
    void PlaceOnGround(const engine::Vector3& origin, float height);

    engine::Vector3 movementVector{0.f};
    engine::Vector3 lastMovementOffsetVector{0.f};
    engine::Vector3 lastNormal{0.f, 1.f, 0.f};
    engine::Vector3 pushBack{0.f};
    engine::Ref<engine::GameObject> normalConformer;
    engine::Ref<engine::GameObject> rotationHelper;
    std::vector<SlowDownDetails> allSlowDownDetails;
};
