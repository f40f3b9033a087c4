/*
 * Holds the scene's upgrade assets and routes purchases to them. Awake registers the instance and
 * marks it not ready; Start marks it ready and tells the listeners. Lookups scan the authored list
 * by type, and TryPurchaseUpgrade leaves price, payment and level to the asset, then announces the
 * result.
 */
#include "game/progression/upgrade_manager.h"

#include "engine/core/debug.h"
#include "engine/core/singleton.h"
#include "game/progression/currency_manager.h"
#include "game/progression/upgrade_information.h"

engine::RuntimeField<engine::Ref<UpgradeManager>> UpgradeManager::Instance;
engine::RuntimeField<bool> UpgradeManager::isInitialized = false;
engine::RuntimeField<engine::Event<>> UpgradeManager::OnInitialized;

UpgradeManager::~UpgradeManager() = default;

void UpgradeManager::Awake() {
    // A newcomer that destroys itself must not mark the registry in use as not ready.
    if (engine::RegisterSingleton(Instance, this)) isInitialized = false;
}

void UpgradeManager::Start() {
    Initialize();
}

void UpgradeManager::Initialize() {
    // Set before the event, so a listener that checks the flag finds it true.
    isInitialized = true;
    OnInitialized.Invoke();
}

void UpgradeManager::OnDestroy() {
    engine::ReleaseSingleton(Instance, this);
}

std::shared_ptr<::UpgradeInformation> UpgradeManager::GetUpgrade(UpgradeType type) const {
    // Empty slots are skipped, and of two assets with the same type the earlier one wins.
    for (const auto& upgrade : upgradeInformation)
        if (upgrade && upgrade->type == type) return upgrade;
    return nullptr;
}

std::shared_ptr<::UpgradeInformation> UpgradeManager::ReturnCurrentInformationForUpgrade(
    UpgradeType type) const {
    auto upgrade = GetUpgrade(type);
    if (!upgrade) engine::Debug::LogError("Did not find upgrade for type " + TypeName(type), this);
    return upgrade;
}

bool UpgradeManager::CanAffordUpgrade(UpgradeType type) const {
    auto upgrade = GetUpgrade(type);
    if (!upgrade) {
        engine::Debug::LogError(
            "Could not find the vehicle when checking if we could afford! Type: " + TypeName(type), this);
        return false;
    }
    const float cash = CurrencyManager::Instance ? CurrencyManager::Instance->Cash : 0.f;
    // Tests the price alone, not the level cap; a purchase goes through the asset's own
    // TryUpgrade, which checks both.
    return cash >= upgrade->ReturnCurrentCost();
}

bool UpgradeManager::TryPurchaseUpgrade(UpgradeType buttonType) {
    auto upgrade = GetUpgrade(buttonType);
    if (!upgrade || !upgrade->TryUpgrade()) return false;
    // Both values are read after the purchase. A blade going from level 4 to 5 with both cost
    // steps at 1 reports level 5 and the price at key 6, 2000 plus the surcharge.
    OnUpgradeUnlocked.Invoke(buttonType, upgrade->CurrentLevel(), upgrade->ReturnCurrentCost());
    return true;
}

float UpgradeManager::ReturnAverageLevel() const {
    if (upgradeInformation.empty()) return 0.f;
    double sum = 0.0;
    int count = 0;
    for (const auto& upgrade : upgradeInformation) {
        // Empty slots don't count towards the mean: levels 3 and 6 with an empty slot between them
        // average 4.5.
        if (!upgrade) continue;
        sum += upgrade->CurrentLevel();
        ++count;
    }
    return count ? static_cast<float>(sum / count) : 0.f;
}

// Every asset stores level 0 and raises its own OnUpgraded(0); OnUpgradeUnlocked stays silent.
void UpgradeManager::ClearAllLevels() {
    for (const auto& upgrade : upgradeInformation)
        if (upgrade) upgrade->ClearLevel();
}

// The names are part of stored preference keys and asset names, so changing one would cut players
// off from their saved level.
std::string UpgradeManager::TypeName(UpgradeType type) {
    switch (type) {
        case UpgradeType::Blade:
            return "Blade";
        case UpgradeType::Capacity:
            return "Capacity";
        case UpgradeType::Engine:
            return "Engine";
        case UpgradeType::BladeScale:
            return "BladeScale";
        case UpgradeType::BladeSpeed:
            return "BladeSpeed";
        case UpgradeType::BladeSharpness:
            return "BladeSharpness";
        case UpgradeType::DroneSpeed:
            return "DroneSpeed";
        case UpgradeType::DroneCapacity:
            return "DroneCapacity";
        case UpgradeType::FarmAnimal:
            return "FarmAnimal";
        case UpgradeType::FarmGrass:
            return "FarmGrass";
        case UpgradeType::FarmCapacity:
            return "FarmCapacity";
        case UpgradeType::Pet:
            return "Pet";
    }
    // Reached by a value outside the enum: 12 gives "12", so its key still differs from the named
    // ones.
    return std::to_string(static_cast<int>(type));
}
