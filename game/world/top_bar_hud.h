#pragma once
// What a roll's sale tells the top bar: each sold roll asks it whether to pay now and how much
// (the top bar batches a sale into a few payouts), and a paid roll's amount floats up under it.
#include <optional>
#include <utility>

#include "engine/core/math.h"
#include "game/world/screen_hook.h"

class TopBarHud {
public:
    virtual ~TopBarHud() = default;

    // The registered top bar, or none.
    static TopBarHud& Current();

    // ConstantCanvas.OnDepositedGrassRoll: whether to pay now and the amount; empty without a top
    // bar, and then each roll pays its own value.
    virtual std::optional<std::pair<bool, float>> OnDepositedGrassRoll(float percent, float value) = 0;
    // The floating text of a paid roll at `position` (screen pixels) showing `credited`.
    virtual void SpawnCashText(const engine::Vector3& position, float credited) = 0;
};

class NullTopBarHud final : public TopBarHud {
public:
    std::optional<std::pair<bool, float>> OnDepositedGrassRoll(float, float) override { return std::nullopt; }
    void SpawnCashText(const engine::Vector3&, float) override {}
};

using TopBarHudHook = ScreenHook<TopBarHud, NullTopBarHud>;

inline TopBarHud& TopBarHud::Current() {
    return TopBarHudHook::Get();
}
