/*
 * Loads both balances on waking and sends each later change through one setter per currency. A
 * setter caps the value, stores it if asked, assigns the field and then fires the event, so a
 * listener that reads the field sees the new balance. Gains and payments share the increment
 * methods and differ by sign. The earnings power-up is shared state: the wallet's update drives it
 * and cash gains consult it.
 */
#include "game/progression/currency_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/debug.h"
#include "engine/core/singleton.h"
#include "engine/prefs/player_prefs.h"
#include "game/progression/game_analytics_event_manager.h"

namespace {

// A damaged store must not leave the wallet where no gain or payment moves it (NaN, -infinity),
// nor lose sight of a value kept under another kind: each is read as a safe amount and reported.
float StoredAmount(const char* key) {
    using engine::PlayerPrefs;
    if (!PlayerPrefs::HasKey(key)) return 0.f;
    const std::string name(key);
    // A key of another kind reads as the default, whichever default is asked for.
    if (PlayerPrefs::GetFloat(key, 1.f) == 1.f && PlayerPrefs::GetFloat(key, 2.f) == 2.f) {
        // The same two-default probe, now for an int: a stored 5 answers 5 both times and is kept
        // as 5, while a text answers 1 and then 2 and falls through to the text case.
        if (PlayerPrefs::GetInt(key, 1) == PlayerPrefs::GetInt(key, 2)) {
            const auto value = static_cast<float>(PlayerPrefs::GetInt(key));
            engine::Debug::LogError("Stored " + name + " is an int, not a float; reading it as " +
                                    std::to_string(value));
            return value;
        }
        engine::Debug::LogError("Stored " + name + " is a text, not a float; reading it as 0");
        return 0.f;
    }
    const float value = PlayerPrefs::GetFloat(key, 0.f);
    // NaN has to be caught here: comparisons with it are false, so the `std::min` in the setters
    // would let it through.
    if (std::isnan(value)) {
        engine::Debug::LogError("Stored " + name + " is not a number; reading it as 0");
        return 0.f;
    }
    if (value == -std::numeric_limits<float>::infinity()) {
        engine::Debug::LogError("Stored " + name + " is -infinity; reading it as 0");
        return 0.f;
    }
    if (value == std::numeric_limits<float>::infinity()) {
        engine::Debug::LogError("Stored " + name + " is infinity; reading it as the largest amount");
        return CurrencyManager::kMaxCash;
    }
    return value;
}

}  // namespace

engine::RuntimeField<engine::Ref<CurrencyManager>> CurrencyManager::Instance;
engine::RuntimeField<std::unique_ptr<PowerUp>> CurrencyManager::EarningsPowerup;

CurrencyManager::~CurrencyManager() = default;

void CurrencyManager::Awake() {
    // A wallet whose registration is refused stops here, before it loads balances or fires events.
    if (!engine::RegisterSingleton(Instance, this)) return;
    // Nothing is saved, since the amounts have just come from the store; a replaced damaged value
    // is overwritten there only by a later saving change.
    SetCashValue(StoredAmount(kCashKey), false);
    SetGemValue(StoredAmount(kGemKey), false);
    if (!EarningsPowerup && earningsPowerupDetail)
        EarningsPowerup = std::make_unique<PowerUp>(earningsPowerupDetail);
}

void CurrencyManager::Update() {
    if (EarningsPowerup) EarningsPowerup->Update();
}

void CurrencyManager::OnDestroy() {
    engine::ReleaseSingleton(Instance, this);
}

void CurrencyManager::SetCashValue(float value, bool save) {
    // A sum that overflows to infinity comes back to the largest finite float, from which payments
    // can still subtract.
    value = std::min(value, kMaxCash);
    if (save) engine::PlayerPrefs::SetFloat(kCashKey, value);
    Cash = value;
    CashChanged.Invoke(std::floor(value));
}

void CurrencyManager::SetGemValue(float value, bool save) {
    value = std::min(value, kMaxCash);
    if (save) engine::PlayerPrefs::SetFloat(kGemKey, value);
    Gem = value;
    GemChanged.Invoke(value);
}

float CurrencyManager::IncrementCash(float amount, bool save) {
    // With the power-up running, a gain of 100 becomes 150, and 150 is also what the caller gets
    // back; a payment of -100 stays -100.
    if (amount > 0.f && EarningsPowerup && EarningsPowerup->IsActive()) amount *= EarningsMultiplier + 1.f;
    SetCashValue(Cash + amount, save);
    return amount;
}

float CurrencyManager::IncrementCash(float amount, bool save, const std::string& itemID) {
    GameAnalyticsEventManager::ResourceEvent(false, amount, itemID);
    return IncrementCash(amount, save);
}

void CurrencyManager::IncrementGem(float amount) {
    SetGemValue(Gem + amount, true);
}

void CurrencyManager::IncrementGem(float amount, const std::string& itemID) {
    SetGemValue(Gem + amount, true);
    GameAnalyticsEventManager::ResourceEvent(true, amount, itemID);
}

void CurrencyManager::ActivateBonusEarnings() {
    // Does nothing until some wallet has created the power-up.
    if (EarningsPowerup) EarningsPowerup->Activate(EarningsTimer);
}
