#include "game/progression/currency_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/singleton.h"
#include "engine/prefs/player_prefs.h"
#include "game/progression/game_analytics_event_manager.h"

engine::Ref<CurrencyManager> CurrencyManager::Instance;
std::unique_ptr<PowerUp> CurrencyManager::EarningsPowerup;

CurrencyManager::~CurrencyManager() = default;

void CurrencyManager::Awake() {
    if (!engine::RegisterSingleton(Instance, this)) return;
    SetCashValue(engine::PlayerPrefs::GetFloat(kCashKey, 0.f), false);
    SetGemValue(engine::PlayerPrefs::GetFloat(kGemKey, 0.f), false);
    if (!EarningsPowerup && earningsPowerupDetail)
        EarningsPowerup = std::make_unique<PowerUp>(earningsPowerupDetail);
}

void CurrencyManager::Update() {
    if (EarningsPowerup) EarningsPowerup->Update();
}

void CurrencyManager::OnDestroy() { engine::ReleaseSingleton(Instance, this); }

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

void CurrencyManager::IncrementGem(float amount) { SetGemValue(Gem + amount, true); }

void CurrencyManager::IncrementGem(float amount, const std::string& itemID) {
    SetGemValue(Gem + amount, true);
    GameAnalyticsEventManager::ResourceEvent(true, amount, itemID);
}

void CurrencyManager::ActivateBonusEarnings() {
    if (EarningsPowerup) EarningsPowerup->Activate(EarningsTimer);
}
