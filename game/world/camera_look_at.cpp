/*
 * Eases the object's rotation toward or away from the main camera, which is looked up once in
 * Start, so without one at that moment Update does nothing.
 */
#include "game/world/camera_look_at.h"

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/time.h"

CameraLookAt::~CameraLookAt() = default;

void CameraLookAt::Start() {
    cam = engine::Camera::Main();
}

void CameraLookAt::Update() {
    engine::Camera* camera = cam.Get();
    if (!camera) return;
    engine::Vector3 direction = camera->transform().Position() - transform().Position();
    if (constrainY) direction.y = 0.f;
    // Standing right under or on the camera there is no way to face it.
    if (engine::SqrMagnitude(direction) < 1e-8f) return;
    engine::Quaternion target = engine::Quat::LookRotation(direction);
    // The half turn is multiplied on the right, so it is about the label's own up axis.
    if (flipY) target = target * engine::Quat::AngleAxis(180.f, engine::Vec3::up);
    transform().SetRotation(
        engine::Quat::Slerp(transform().Rotation(), target, kTurnSpeed * engine::Time::DeltaTime()));
}
