/*
 * Turns a requested direction into mower movement in stages. SetMovementStatus eases the movement
 * vector, FixedUpdate scales it by the live slowdown, adds the push and turns the mower, and
 * PlaceOnGround accepts or refuses the resulting point. LateUpdate expires old slowdowns and moves
 * the camera focus. The body's own velocity is cancelled in each physics step, so these placements
 * drive the mower. After ActivatePlanet the surface normal points away from the given centre
 * instead of straight up.
 */
#include "game/world/character_movement_handler.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "game/progression/ad_manager.h"
#include "game/world/game_manager.h"
#include "game/world/grass_chop_counter.h"
#include "game/world/in_game_hud.h"
#include "game/world/player_controller.h"

CharacterMovementHandler::~CharacterMovementHandler() = default;

int CharacterMovementHandler::GroundMask() {
    return engine::LayerMask::Of(kGroundLayer) | engine::LayerMask::Of(kSecondGroundLayer);
}

int CharacterMovementHandler::BlockingMask() {
    return engine::LayerMask::Of(kBlockingLayer);
}

void CharacterMovementHandler::Awake() {
    if (!controller) controller = gameObject().GetComponent<engine::Rigidbody>();
    // A free object, not a child: it turns in world space without dragging the mower along.
    engine::GameObject* helper = engine::GameObject::Create("Rotation Helper", gameObject().scene());
    helper->transform().SetPositionAndRotation(transform().Position(), transform().Rotation());
    rotationHelper = helper;
}

// The helper has no parent, so it would outlive the mower if not destroyed here.
void CharacterMovementHandler::OnDestroy() {
    if (engine::GameObject* helper = rotationHelper.Get()) engine::Destroy(helper);
}

// The first argument is ignored; an empty direction alone means stop. A call with a frame time of
// 0.02 s changes the vector by at most 10 units, so reaching 100 from rest takes ten calls. The
// knob shows the requested target, not the eased vector.
void CharacterMovementHandler::SetMovementStatus(bool, std::optional<engine::Vector3> direction,
                                                 std::optional<engine::Vector3> startPoint,
                                                 bool showIndicator) {
    if (!direction) {
        movementVector = engine::Vec3::zero;
        if (showIndicator) InGameHud::Current().UpdateKnob(engine::Vec3::zero, 0.f, false, std::nullopt);
        return;
    }
    engine::Vector3 target = *direction;
    target.y = 0.f;
    target = engine::ClampMagnitude(target, MaxMovementSpeed);
    movementVector = engine::MoveTowards(movementVector, target, kAcceleration * engine::Time::DeltaTime());
    if (showIndicator) {
        const float fraction = MaxMovementSpeed > 0.f ? engine::Magnitude(target) / MaxMovementSpeed : 0.f;
        InGameHud::Current().UpdateKnob(target, fraction, true, startPoint);
    }
}

// Factors are compared exactly, and a match keeps the old health and big flag. The multiplier is
// left alone then, because the set of factors has not changed.
void CharacterMovementHandler::TryAddSlowdown(float health, float slowdown, bool big) {
    const double now = engine::Time::GameTime();
    for (SlowDownDetails& detail : allSlowDownDetails)
        if (detail.slowdown == slowdown) {
            detail.timeStart = now;
            return;
        }
    allSlowDownDetails.push_back({health, now, slowdown, big});
    RecomputeSlowDownMultiplier();
}

void CharacterMovementHandler::RecomputeSlowDownMultiplier() {
    float smallest = 1.f;
    for (const SlowDownDetails& detail : allSlowDownDetails) smallest = std::min(smallest, detail.slowdown);
    SlowDownMultiplier = smallest;
}

// With no live slowdowns the loop refuses nothing and the time alone decides. LastBigSlowTime
// starts at -10 so that the mower is not red at time 0.
bool CharacterMovementHandler::IsBigSlowed() const {
    for (const SlowDownDetails& detail : allSlowDownDetails)
        if (!detail.isBigSlow) return false;
    return engine::Time::GameTime() - LastBigSlowTime < SlowDownTimeMax;
}

void CharacterMovementHandler::AddPushBack(const engine::Vector3& direction) {
    pushBack = engine::Normalized(direction) * kPushBackStrength;
}

bool CharacterMovementHandler::IsGrounded() const {
    return engine::Physics::Raycast(transform().Position() + engine::Vec3::up * kPlanetRayHeight,
                                    engine::Vec3::down, engine::kInfinity, GroundMask());
}

void CharacterMovementHandler::FixedUpdate() {
    const float dt = engine::Time::DeltaTime();
    engine::Rigidbody* body = controller.Get();
    if (body) {
        body->AddForce(-body->Velocity(), engine::ForceMode::VelocityChange);
        body->AddTorque(-body->AngularVelocity(), engine::ForceMode::VelocityChange);
    }
    engine::GameObject* helper = rotationHelper.Get();
    if (helper) helper->transform().SetPosition(transform().Position());

    // Decays before the early return, so a push fades even while the mower stands still. With 0.02
    // s steps the 45 becomes 22.5 before its first use, then 11.25, and the steps add up to about
    // 45.
    if (pushBack != engine::Vec3::zero)
        pushBack += (engine::Vec3::zero - pushBack) * engine::Mathf::Clamp01(dt * kPushBackDecay);

    if (movementVector == engine::Vec3::zero || !CanMove) return;

    // The red factor replaces the multiplier. At a vector of 100, a factor of 0.5 and a 0.02 s
    // step the point lies 1 unit ahead; the push is added whole, since it is a distance per step,
    // not a speed.
    float factor = SlowDownMultiplier;
    if (IsBigSlowed()) factor = ADManager::SlowdownWhenRed;
    engine::GameObject* conformer = normalConformer.Get();
    const float height = conformer ? kPlanetRayHeight : kRayHeight;
    const engine::Vector3 position = transform().Position();
    const engine::Vector3 origin =
        position + engine::Vec3::up * height + movementVector * factor * dt + pushBack;

    if (conformer) lastNormal = engine::Normalized(position - conformer->transform().Position());

    if (helper) {
        engine::Transform& h = helper->transform();
        // The heading is measured with the helper level, then applied after the tilt. Without the
        // reset, last step's rotation would enter the angle.
        h.SetRotation(engine::Quat::identity);
        const float angle = engine::SignedAngle(h.Forward(), movementVector, engine::Vec3::up);
        h.SetUp(lastNormal);
        h.Rotate({0.f, angle, 0.f});
        transform().SetRotation(
            engine::Quat::Slerp(transform().Rotation(), h.Rotation(), kRotationSpeed * dt));
    }
    PlaceOnGround(origin, height);
}

// Tries 50 radii, 0.1 to 5, when the plain ray misses, and takes the first hit, so ground close to
// the wanted point wins. The 1e-4 allowance keeps the last radius despite float rounding.
void CharacterMovementHandler::PlaceOnGround(const engine::Vector3& origin, float height) {
    // A cast does not see a collider it starts inside, so a blocker taller than the cast's
    // height would let the mower through: a point inside one blocks as well.
    if (engine::Physics::Raycast(origin, engine::Vec3::down, engine::kInfinity, BlockingMask()) ||
        engine::Physics::CheckSphere(origin, kBlockerProbeRadius, BlockingMask()))
        return;
    engine::RaycastHit hit;
    bool found = engine::Physics::Raycast(origin, engine::Vec3::down, hit, engine::kInfinity, GroundMask());
    // A gap under the point (the edge of a ledge, a seam): widen the ray before giving up.
    for (int step = 1; !found && step * kSphereStep <= kSphereMaxRadius + 1e-4f; ++step)
        found = engine::Physics::SphereCast(origin, step * kSphereStep, engine::Vec3::down, hit, height + 5.f,
                                            GroundMask());
    if (!found) return;
    if (engine::Rigidbody* body = controller.Get())
        body->MovePosition(hit.point);
    else
        transform().SetPosition(hit.point);
}

void CharacterMovementHandler::LateUpdate() {
    const double now = engine::Time::GameTime();
    bool removed = false;
    // Backwards, so erasing an entry does not shift those still to be visited.
    for (size_t i = allSlowDownDetails.size(); i-- > 0;)
        if (now - allSlowDownDetails[i].timeStart > SlowDownTimeMax) {
            allSlowDownDetails.erase(allSlowDownDetails.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
        }
    if (removed) RecomputeSlowDownMultiplier();

    // The focus leads by 0.35 of the vector: at 100 it settles 35 units ahead, and it eases back
    // to the mower after a stop.
    lastMovementOffsetVector += (movementVector * kCameraLead - lastMovementOffsetVector) *
                                engine::Mathf::Clamp01(kCameraLeadSpeed * engine::Time::DeltaTime());
    if (engine::GameObject* focus = cameraFocusTransform.Get())
        focus->transform().SetPosition(transform().Position() + lastMovementOffsetVector);
}

void CharacterMovementHandler::ActivatePlanet(engine::GameObject& centre) {
    // One-time changes: a second call only replaces the centre, otherwise the speed would be
    // halved again, from 100 to 50 to 25.
    if (!normalConformer) {
        if (engine::Rigidbody* body = controller.Get())
            body->SetConstraints(engine::RigidbodyConstraints::None);
        MaxMovementSpeed *= 0.5f;
        if (engine::Transform* parent = transform().Parent())
            parent->SetLocalScale(parent->LocalScale() * 0.5f);
        if (GameManager* game = GameManager::Instance.Get())
            game->SetWorldDesign(WorldEnvironmentManager::WorldEnvironmentTag::None);
        if (PlayerController* mower = gameObject().GetComponent<PlayerController>())
            mower->PowerupDropsEnabled = false;
        GrassChopCounter::GrassRollGlobalScaler = 0.5f;
    }
    normalConformer = &centre;
}
