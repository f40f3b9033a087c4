#include "game/world/character_movement_handler.h"

#include "engine/core/time.h"

CharacterMovementHandler::~CharacterMovementHandler() = default;

void CharacterMovementHandler::SetMovementStatus(bool, std::optional<engine::Vector3> direction,
                                                 std::optional<engine::Vector3>, bool) {
    if (!direction) {
        movementVector = engine::Vec3::zero;
        return;
    }
    engine::Vector3 target = *direction;
    target.y = 0.f;
    target = engine::ClampMagnitude(target, MaxMovementSpeed);
    movementVector = engine::MoveTowards(movementVector, target, kAcceleration * engine::Time::DeltaTime());
}
