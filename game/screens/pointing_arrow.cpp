/*
 * Each late update turns the arrow by the world direction from player to target, then eases its
 * screen position toward the target's projected point, held inside limits that Awake derives from
 * the screen size. SetTarget starts and stops this, as LateUpdate leaves at once without a target.
 */
#include "game/screens/pointing_arrow.h"

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "game/world/player_ship_control.h"

PointingArrow::~PointingArrow() = default;

void PointingArrow::Awake() {
    startingPosition = transform().Position();
    const float width = static_cast<float>(engine::Screen::Width());
    const float height = static_cast<float>(engine::Screen::Height());
    halfScreen = width * 0.5f;
    // A third of the width to either side of the middle: a screen 1200 wide lets x run from 200 to
    // 1000.
    screenLeftRightClamp = width / 3.f;
    maxPositionClampY = height * 0.75f;
    minPositionClampY = height * 0.25f;
}

engine::Vector3 PointingArrow::AimPoint(const engine::Vector3& target, const engine::Vector3& player) {
    engine::Vector3 point = target;
    // With the player at z 100, a target at z 500 is 400 away and is moved to z -200.
    if (std::abs(point.z - player.z) > kMaxDepth) point.z = player.z - kMaxDepth;
    return point;
}

void PointingArrow::LateUpdate() {
    engine::GameObject* target = currentTarget.Get();
    if (!target) return;
    engine::GameObject* player = playerTransform.Get();
    if (!player) {
        if (PlayerShipControl* ship = PlayerShipControl::Instance.Get())
            playerTransform = ship->PlayerTransform();
        // The reference just found is used from the next update on.
        return;
    }
    const engine::Vector3 from = player->transform().Position();
    const engine::Vector3 to = target->transform().Position();
    // Two equal positions give no direction to look along, so the arrow keeps its last rotation.
    if (engine::SqrMagnitude(to - from) > 0.f) {
        const engine::Vector3 euler = engine::Quat::ToEuler(engine::Quat::LookRotation(to - from));
        // The heading becomes a roll on the screen: yaw 0 gives 180 degrees and yaw 90 gives 90.
        transform().SetRotation(engine::Quat::Euler(euler.x, 0.f, 180.f - euler.y));
    }
    engine::Camera* camera = mainCamera ? mainCamera.Get() : engine::Camera::Main();
    if (!camera) return;
    const engine::Vector3 screen = camera->WorldToScreenPoint(AimPoint(to, from));
    const engine::Vector3 clamped{
        engine::Mathf::Clamp(screen.x, halfScreen - screenLeftRightClamp, halfScreen + screenLeftRightClamp),
        engine::Mathf::Clamp(screen.y, minPositionClampY, maxPositionClampY), screen.z};
    // A frame of 0.02 s covers 16% of the remaining way; the clamp keeps frames longer than 1/8 s
    // from overshooting.
    transform().SetPosition(engine::Lerp(transform().Position(), clamped,
                                         engine::Mathf::Clamp01(8.f * engine::Time::DeltaTime())));
}

void PointingArrow::SetTarget(engine::GameObject* target) {
    if (engine::Animator* a = anim.Get()) a->SetBool("Active", target != nullptr);
    if (engine::GameObject* look = visual.Get()) look->SetActive(target != nullptr);
    currentTarget = target;
}

void PointingArrow::SetWarningStatus(bool status) {
    if (engine::Animator* a = anim.Get()) a->SetBool("Warning", status);
}
