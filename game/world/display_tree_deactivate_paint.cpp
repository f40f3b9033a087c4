/*
 * Start launches a coroutine that passes two frame ends and then disables the object's paint
 * hitter, if it has one; the component stays, only switched off.
 */
#include "game/world/display_tree_deactivate_paint.h"

#include "engine/core/game_object.h"
#include "engine/render/paint_hitter.h"

DisplayTreeDeactivatePaint::~DisplayTreeDeactivatePaint() = default;

void DisplayTreeDeactivatePaint::Start() {
    StartCoroutine(DeactivateAfterTwoFrames());
}

engine::Routine DisplayTreeDeactivatePaint::DeactivateAfterTwoFrames() {
    co_await engine::EndOfFrame{};
    co_await engine::EndOfFrame{};
    if (auto* hitter = gameObject().GetComponent<engine::PaintHitter>()) hitter->SetEnabled(false);
}
