/*
 * Keeps an upgrade's level and prices the next one. The level is read from the preference store on
 * first use, then cached, and is turned into a key into the cash or gem table. TryUpgrade checks
 * the wallet, pays and hands over to DoUpgrade, which also serves unpaid upgrades. The blade's
 * price adds a stored surcharge, which DoUpgrade and OnFinalSell move according to the player's
 * cash and the strongest grass left on the island.
 */
#include "game/progression/upgrade_information.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/debug.h"
#include "engine/core/random.h"
#include "engine/prefs/player_prefs.h"
#include "game/progression/audio_manager.h"
#include "game/progression/currency_manager.h"
#include "game/progression/game_analytics_event_manager.h"
#include "game/world/grass_section_controller.h"

namespace {

// The surplus or shortfall rounded to hundreds, halves to even.
float Hundreds(float amount) {
    // 260 gives 2.61 and so 300; -260 gives -2.59 and so -300. A half goes to the even hundred:
    // 149 gives 1.5 and so 200, but 49 gives 0.5 and so 0.
    return std::nearbyint((amount + 1.f) / 100.f) * 100.f;
}

// The island's field once its blocks exist: before that its strongest health reads -1, which
// would make any blade look strong enough.
GrassSectionController* StartedField() {
    GrassSectionController* field = GrassSectionController::Instance.Get();
    return field && field->HasSpawnedBlocks() ? field : nullptr;
}

float WalletCash() {
    return CurrencyManager::Instance ? CurrencyManager::Instance->Cash : 0.f;
}

}  // namespace

int UpgradeInformation::CurrentLevel() {
    if (currentLevel == -1) {
        const std::string key = kLevelKeyPrefix + UpgradeManager::TypeName(type);
        const int stored = engine::PlayerPrefs::GetInt(key, 0);
        // A level past the last one would build thousands of parts or overflow the level's arithmetic.
        currentLevel = std::clamp(stored, 0, std::max(MaxLevel(), 0));
        // The corrected level is cached but not written back; the store keeps its value until the
        // next SetCurrentLevel.
        if (currentLevel != stored)
            engine::Debug::LogError("Stored upgrade level " + key + " " + std::to_string(stored) +
                                    " is outside 0.." + std::to_string(MaxLevel()) + "; reading it as " +
                                    std::to_string(currentLevel));
    }
    return currentLevel;
}

// Takes the level as given, without a range check or an event; callers that need OnUpgraded raise
// it themselves.
void UpgradeInformation::SetCurrentLevel(int level) {
    engine::PlayerPrefs::SetInt(kLevelKeyPrefix + UpgradeManager::TypeName(type), level);
    currentLevel = level;
}

int UpgradeInformation::MaxLevel() const {
    if (maxLevel != -1) return maxLevel;
    return static_cast<int>(isGems ? LevelCostDictGems().size() : LevelCostDict().size());
}

// With both steps at 1 the key is the level plus 1, so level 0 pays key 1: 100 cash or 10 gems. A
// key past the table's end pays the last entry.
float UpgradeInformation::ReturnCurrentCost() {
    // In 64 bits: a stored level near the int range must not overflow into a negative key.
    const std::int64_t key = std::max<std::int64_t>(
        static_cast<std::int64_t>(levelCostStepMultiplier) *
            (static_cast<std::int64_t>(CurrentLevel()) + static_cast<std::int64_t>(levelCostStepAdder)),
        0);
    const auto& table = isGems ? LevelCostDictGems() : LevelCostDict();
    const float price =
        table[static_cast<size_t>(std::min<std::int64_t>(key, static_cast<std::int64_t>(table.size()) - 1))];
    if (isGems) return price;
    return price + (type == UpgradeType::Blade ? CAdder() : 0.f);
}

bool UpgradeInformation::CanAfford() {
    CurrencyManager* wallet = CurrencyManager::Instance.Get();
    const float held = wallet ? (isGems ? wallet->Gem : wallet->Cash) : 0.f;
    return held >= ReturnCurrentCost() && CurrentLevel() < MaxLevel();
}

bool UpgradeInformation::TryUpgrade() {
    if (!CanAfford()) return false;
    // Read before DoUpgrade, because raising the level changes what ReturnCurrentCost answers.
    const float cost = ReturnCurrentCost();
    // The price and the level it buys are stored together or not at all.
    engine::PlayerPrefs::Batch purchase;
    if (CurrencyManager* wallet = CurrencyManager::Instance.Get()) {
        if (isGems)
            wallet->IncrementGem(-cost);
        else
            wallet->IncrementCash(-cost, true, UpgradeManager::TypeName(type));
    }
    // The payment comes first so that the blade balancing sees the cash left after it. CanAfford
    // has already ruled out the caps DoUpgrade refuses at.
    return DoUpgrade(false);
}

bool UpgradeInformation::DoUpgrade(bool forceNoAudio) {
    const int level = CurrentLevel();
    if (maxLevel != -1 && level >= maxLevel) return false;
    if (level == std::numeric_limits<int>::max()) return false;  // no level above it to store
    GameAnalyticsEventManager::DesignEvent("Upgrade_Free_" + UpgradeManager::TypeName(type),
                                           static_cast<float>(level));
    const int newLevel = level + 1;
    SetCurrentLevel(newLevel);
    GrassSectionController* field = StartedField();
    if (type == UpgradeType::Blade && field) {
        const float strongest = field->MaxChopSectionHealth();
        // The new level is already set, so this is the cash left after buying the level above it,
        // surcharge included.
        const float left = WalletCash() - ReturnCurrentCost();
        float surcharge = CAdder();
        // Money to spare once the blade cuts the whole island goes onto the next blade's price.
        if (strongest <= static_cast<float>(newLevel) && left >= 0.f) {
            // A surcharge of 100 with 260 left becomes 100 + 300 = 400, then a random 80 to 100 %
            // of that: 320 to 400.
            surcharge = std::max((surcharge + Hundreds(left)) * engine::Random::Range(0.8f, 1.f), 0.f);
            engine::PlayerPrefs::SetFloat(kBladeSurchargeKey, surcharge);
        }
        // The island still needs a stronger blade the player cannot pay for: lower the price.
        if (strongest > static_cast<float>(newLevel) && left < 0.f) {
            // A surcharge of 500 with 260 missing drops to 200; one of 100 would stop at 0.
            surcharge = std::max(surcharge + Hundreds(left), 0.f);
            engine::PlayerPrefs::SetFloat(kBladeSurchargeKey, surcharge);
        }
    }
    // Raised after the surcharge is stored, so a listener asking for the price gets the rebalanced
    // one.
    OnUpgraded.Invoke(newLevel);
    if (doPlayAudioOnUpgrade && !forceNoAudio)
        if (AudioManager* audio = AudioManager::Instance.Get()) audio->AddSoundToQueue("Upgrade");
    return true;
}

void UpgradeInformation::ClearLevel() {
    SetCurrentLevel(0);
    OnUpgraded.Invoke(0);
}

void UpgradeInformation::OnFinalSell() {
    GrassSectionController* field = StartedField();
    if (!field) return;
    const int level = CurrentLevel();
    if (!(field->MaxChopSectionHealth() > static_cast<float>(level))) return;
    // Negative when money is missing. Cash 200 and 500 of cuttable grass against a price of 1000
    // give 200 + 400 - 1000 = -400, so a surcharge of 600 falls to 200.
    const float shortfall =
        WalletCash() + 0.8f * field->GetRemainingValueInCutableGrass(level) - ReturnCurrentCost();
    if (shortfall < 0.f)
        engine::PlayerPrefs::SetFloat(kBladeSurchargeKey, std::max(CAdder() + Hundreds(shortfall), 0.f));
}

void UpgradeInformation::DebugSetCAdder(float value) {
    engine::PlayerPrefs::SetFloat(kBladeSurchargeKey, value);
}

float UpgradeInformation::CAdder() {
    return engine::PlayerPrefs::GetFloat(kBladeSurchargeKey, 0.f);
}

std::string UpgradeInformation::PostpendText() const {
    return postpendName && !postpendName->IsEmpty() ? postpendName->GetLocalizedString() : std::string();
}

const std::vector<float>& UpgradeInformation::LevelCostDict() {
    static const std::vector<float> table = [] {
        std::vector<float> t{25.f, 100.f, 150.f, 250.f, 500.f};
        double price = 1000.0;  // key 5, doubling up to key 11
        for (int key = 5; key <= 11; ++key, price *= 2.0) t.push_back(static_cast<float>(price));
        price = 64000.0;
        // Key 12 costs 160000 and key 95 about 1.7e38, just inside the float range; one more step
        // of 2.5 would leave it.
        for (int key = 12; key <= 95; ++key) {
            price *= 2.5;
            t.push_back(static_cast<float>(price));
        }
        return t;
    }();
    return table;
}

const std::vector<float>& UpgradeInformation::LevelCostDictGems() {
    // Key 0 is free, but with both steps at 1 the first level already pays key 1.
    static const std::vector<float> table{0.f,  10.f, 15.f, 20.f, 25.f, 30.f, 35.f,
                                          40.f, 45.f, 55.f, 65.f, 75.f, 85.f, 100.f};
    return table;
}
