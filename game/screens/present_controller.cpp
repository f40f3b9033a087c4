/*
 * Keeps a shared hold on the skin, and destroys the box when given none.
 */
#include "game/screens/present_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"

PresentController::~PresentController() = default;

void PresentController::Initialize(std::shared_ptr<Skin> skin) {
    thisSkin = std::move(skin);
    if (!thisSkin) engine::Destroy(&gameObject());
}
