#pragma once
// One upgradeable stat (blade power, capacity, engine, blade size, ...): an authored data asset
// shared by everyone who reads it. It holds the level, read lazily from the preference store
// under "Upgrade_" + the type's name and written through on every change, and prices the next
// level from one of two fixed cost tables. What a level does is computed by the stat's user.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/localization.h"
#include "game/progression/upgrade_manager.h"

class UpgradeInformation {
public:
    using UpgradeType = UpgradeManager::UpgradeType;

    static constexpr const char* kLevelKeyPrefix = "Upgrade_";
    // The blade's persisted price surcharge (its balancing writes it).
    static constexpr const char* kBladeSurchargeKey = "CAdder";

    UpgradeInformation() = default;
    explicit UpgradeInformation(UpgradeType type) : type(type) {}
    UpgradeInformation(const UpgradeInformation&) = delete;
    UpgradeInformation& operator=(const UpgradeInformation&) = delete;

    // Authored.
    UpgradeType type = UpgradeType::Blade;
    // The text shown after the stat's value in its row; none shows nothing.
    std::unique_ptr<engine::LocalizedString> postpendName;
    bool isGems = false;
    std::uint32_t displayValueBase = 10;
    std::uint32_t displayValuePerLevel = 10;
    bool isPerLevelPercentageOfCost = false;
    float percentOfCost = 0.05f;
    std::vector<std::string> upgradeSprites;  // sprite names
    float relativePowerMultiplier = 1.f;
    bool doPlayAudioOnUpgrade = true;
    int levelCostStepMultiplier = 1;
    int levelCostStepAdder = 1;
    int maxLevel = -1;  // -1: no cap of its own

    // Raised with the new level.
    engine::Event<int> OnUpgraded;

    int CurrentLevel();
    void SetCurrentLevel(int level);
    // maxLevel, or the length of the table the upgrade is priced from.
    int MaxLevel() const;
    // The price of the next level; cash prices of the blade carry the surcharge.
    float ReturnCurrentCost();
    // The wallet holds the price and the level is below MaxLevel.
    bool CanAfford();
    // Pays for the next level and takes it; false (nothing paid) when it cannot be afforded.
    bool TryUpgrade();
    // One level up without paying (also for upgrades granted by a video, the pet panel, tests);
    // false at a cap of its own. A blade level rebalances the blade's surcharge.
    bool DoUpgrade(bool forceNoAudio = false);
    // Level 0 (stored), then OnUpgraded(0).
    void ClearLevel();
    // The blade balancing after a sale's last roll: when the island still has grass this blade
    // cannot cut and the player, counting 80 % of the grass it can still cut, cannot pay for the
    // next level, the surcharge drops by the shortfall (never below 0).
    void OnFinalSell();
    // Stores the surcharge as given (tester tools).
    static void DebugSetCAdder(float value);
    static float CAdder();

    // The localized postpendName, or the empty text.
    std::string PostpendText() const;

    // Cash prices by key (96 entries) and gem prices by key (14 entries).
    static const std::vector<float>& LevelCostDict();
    static const std::vector<float>& LevelCostDictGems();

    // Forgets the cached level, so the next reading goes to the store (a fresh process).
    void ForgetCachedLevel() { currentLevel = -1; }

private:
    int currentLevel = -1;  // -1: not read yet
};
