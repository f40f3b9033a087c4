#pragma once
// What a roll's sale tells the top bar: each sold roll asks it whether to pay now and how much
// (the top bar batches a sale into a few payouts), and a paid roll's amount floats up under it.
#include <optional>
#include <string>
#include <utility>

#include "engine/core/math.h"
#include "game/progression/currency_manager.h"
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
    // ConstantCanvas.SpawnCurrency: `amount` of cash or gems flying from `position` (screen
    // pixels) to the wallet, reported to analytics as `item`; without a top bar it is credited
    // at once.
    virtual void SpawnCurrency(float amount, const engine::Vector3& position, const std::string& item,
                               bool isGem) = 0;
};

class NullTopBarHud final : public TopBarHud {
public:
    std::optional<std::pair<bool, float>> OnDepositedGrassRoll(float, float) override { return std::nullopt; }
    void SpawnCashText(const engine::Vector3&, float) override {}
    void SpawnCurrency(float amount, const engine::Vector3&, const std::string& item, bool isGem) override {
        CurrencyManager* wallet = CurrencyManager::Instance.Get();
        if (!wallet) return;
        if (isGem)
            wallet->IncrementGem(amount, item);
        else
            wallet->IncrementCash(amount, true, item);
    }
};

using TopBarHudHook = ScreenHook<TopBarHud, NullTopBarHud>;

inline TopBarHud& TopBarHud::Current() {
    return TopBarHudHook::Get();
}
