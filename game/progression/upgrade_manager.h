#pragma once
// The scene registry of the upgrade assets: every upgradeable stat is one shared
// UpgradeInformation, looked up here by its type.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

class UpgradeInformation;

class UpgradeManager : public engine::Component {
public:
    enum class UpgradeType {
        Blade = 0,
        Capacity = 1,
        Engine = 2,
        BladeScale = 3,
        BladeSpeed = 4,
        BladeSharpness = 5,
        DroneSpeed = 6,
        DroneCapacity = 7,
        FarmAnimal = 8,
        FarmGrass = 9,
        FarmCapacity = 10,
        Pet = 11,
    };

    static engine::Ref<UpgradeManager> Instance;

    // Authored: every upgrade asset of the game.
    std::vector<std::shared_ptr<::UpgradeInformation>> upgradeInformation;

    ~UpgradeManager() override;
    void Awake() override;
    void OnDestroy() override;

    const std::vector<std::shared_ptr<::UpgradeInformation>>& UpgradeInformation() const {
        return upgradeInformation;
    }
    // The first asset of the type, or null.
    std::shared_ptr<::UpgradeInformation> GetUpgrade(UpgradeType type) const;
    // The same; a missing type is logged as an error.
    std::shared_ptr<::UpgradeInformation> ReturnCurrentInformationForUpgrade(UpgradeType type) const;

    // "Blade", "Capacity", ...: the names that build the upgrades' preference keys.
    static std::string TypeName(UpgradeType type);
};
