#pragma once
// The wallet: the only owner of cash and gems, kept in the preference store ("Cash", "Gem") and
// announced through two events. It also owns the process-wide earnings power-up, which makes
// every cash gain half as big again while it runs.
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/runtime_state.h"
#include "game/world/power_up.h"

class PowerupDetails;

class CurrencyManager : public engine::Component {
public:
    static constexpr const char* kCashKey = "Cash";
    static constexpr const char* kGemKey = "Gem";
    static constexpr float EarningsTimer = 300.f;
    static constexpr float EarningsMultiplier = 0.5f;
    static constexpr float kMaxCash = 3.4028235e38f;

    static engine::RuntimeField<engine::Ref<CurrencyManager>> Instance;
    // Made once per process by the first wallet that wakes with its details authored, and kept
    // across scene reloads.
    static engine::RuntimeField<std::unique_ptr<PowerUp>> EarningsPowerup;

    // Authored.
    std::shared_ptr<PowerupDetails> earningsPowerupDetail;

    float Cash = 0.f;
    float Gem = 0.f;
    // The new cash rounded down, and the new gems as stored.
    engine::Event<float> CashChanged;
    engine::Event<float> GemChanged;

    ~CurrencyManager() override;
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // Capped at the largest finite float.
    void SetCashValue(float value, bool save);
    void SetGemValue(float value, bool save);
    // Gains are multiplied while the earnings power-up runs; payments never. Returns what was
    // actually added.
    float IncrementCash(float amount, bool save);
    // The same, first reporting the unmultiplied amount to analytics under `itemID`.
    float IncrementCash(float amount, bool save, const std::string& itemID);
    // Gems are always stored at once.
    void IncrementGem(float amount);
    void IncrementGem(float amount, const std::string& itemID);

    static void ActivateBonusEarnings();
};
