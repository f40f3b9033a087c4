/*
 * Adds each roll's value to a running total and hands back the whole total, resetting it to zero,
 * once the roll's position and the game time since the last payout allow.
 */
#include "game/progression/constant_canvas.h"

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "game/world/player_controller.h"

ConstantCanvas::~ConstantCanvas() = default;

std::pair<bool, float> ConstantCanvas::OnDepositedGrassRoll(float percent, float value) {
    totalHeldValue += value;
    if (percent <= 0.2f) return {false, 0.f};
    const double now = engine::Time::GameTime();
    const double sinceLast = now - lastPayoutTime;
    // The random draw runs from `percent` to 1, so late rolls pass 0.9 more easily.
    const bool pay = percent > 0.9995f || (sinceLast > 2.0 && percent > 0.25f) ||
                     (engine::Random::Range(percent, 1.f) > 0.9f && sinceLast > 0.1);
    if (!pay) return {false, 0.f};
    const float amount = totalHeldValue;
    totalHeldValue = 0.f;
    lastPayoutTime = now;
    if (PlayerController* player = PlayerController::Instance.Get()) player->UpdateUpgradeWarningIndicator();
    return {true, amount};
}
