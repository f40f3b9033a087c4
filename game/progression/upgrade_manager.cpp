#include "game/progression/upgrade_manager.h"

#include "engine/core/debug.h"
#include "engine/core/singleton.h"
#include "game/progression/upgrade_information.h"

engine::Ref<UpgradeManager> UpgradeManager::Instance;

UpgradeManager::~UpgradeManager() = default;

void UpgradeManager::Awake() { engine::RegisterSingleton(Instance, this); }

void UpgradeManager::OnDestroy() { engine::ReleaseSingleton(Instance, this); }

std::shared_ptr<::UpgradeInformation> UpgradeManager::GetUpgrade(UpgradeType type) const {
    for (const auto& upgrade : upgradeInformation)
        if (upgrade && upgrade->type == type) return upgrade;
    return nullptr;
}

std::shared_ptr<::UpgradeInformation> UpgradeManager::ReturnCurrentInformationForUpgrade(UpgradeType type) const {
    auto upgrade = GetUpgrade(type);
    if (!upgrade) engine::Debug::LogError("Did not find upgrade for type " + TypeName(type), this);
    return upgrade;
}

std::string UpgradeManager::TypeName(UpgradeType type) {
    switch (type) {
        case UpgradeType::Blade: return "Blade";
        case UpgradeType::Capacity: return "Capacity";
        case UpgradeType::Engine: return "Engine";
        case UpgradeType::BladeScale: return "BladeScale";
        case UpgradeType::BladeSpeed: return "BladeSpeed";
        case UpgradeType::BladeSharpness: return "BladeSharpness";
        case UpgradeType::DroneSpeed: return "DroneSpeed";
        case UpgradeType::DroneCapacity: return "DroneCapacity";
        case UpgradeType::FarmAnimal: return "FarmAnimal";
        case UpgradeType::FarmGrass: return "FarmGrass";
        case UpgradeType::FarmCapacity: return "FarmCapacity";
        case UpgradeType::Pet: return "Pet";
    }
    return std::to_string(static_cast<int>(type));
}
