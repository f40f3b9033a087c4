#include "game/progression/currency_manager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/debug.h"
#include "engine/core/singleton.h"
#include "engine/prefs/player_prefs.h"
#include "game/progression/game_analytics_event_manager.h"

namespace {

// A damaged store must not leave the wallet at NaN for good, where no gain or payment changes it.
float StoredAmount(const char* key) {
    const float value = engine::PlayerPrefs::GetFloat(key, 0.f);
    if (!std::isnan(value)) return value;
    engine::Debug::LogError(std::string("Stored ") + key + " is not a number; reading it as 0");
    return 0.f;
}

}  // namespace

engine::Ref<CurrencyManager> CurrencyManager::Instance;
std::unique_ptr<PowerUp> CurrencyManager::EarningsPowerup;

CurrencyManager::~CurrencyManager() = default;

void CurrencyManager::Awake() {
    if (!engine::RegisterSingleton(Instance, this)) return;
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
    value = std::min(value, kMaxCash);
    if (save) engine::PlayerPrefs::SetFloat(kCashKey, value);
    Cash = value;
    CashChanged.Invoke(std::floor(value));
}

void CurrencyManager::SetGemValue(float value, bool save) {
    if (save) engine::PlayerPrefs::SetFloat(kGemKey, value);
    Gem = value;
    GemChanged.Invoke(value);
}

float CurrencyManager::IncrementCash(float amount, bool save) {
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
    if (EarningsPowerup) EarningsPowerup->Activate(EarningsTimer);
}
