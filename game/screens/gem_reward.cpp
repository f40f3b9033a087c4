/*
 * Hands the payout to the constant canvas as a currency spawn; without a registry or canvas
 * nothing is spawned.
 */
#include "game/screens/gem_reward.h"

#include "game/screens/constant_canvas.h"
#include "game/screens/ui_canvas_manager.h"

void GemReward::Payout() {
    UICanvasManager* screens = UICanvasManager::Instance();
    if (ConstantCanvas* top = screens ? screens->ConstantCanvas() : nullptr)
        top->SpawnCurrency(static_cast<float>(payout), ConstantCanvas::ScreenCentre(), kItem, -1, true, true);
}
