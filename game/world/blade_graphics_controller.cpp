/*
 * Switches the red glow object on or off; without one, nothing happens.
 */
#include "game/world/blade_graphics_controller.h"

BladeGraphicsController::~BladeGraphicsController() = default;

void BladeGraphicsController::SetRedGlowStatus(bool status) {
    if (engine::GameObject* glow = redGlow.Get()) glow->SetActive(status);
}
