#pragma once
// The scene registry of the upgrade assets: every upgradeable stat is one shared
// UpgradeInformation, looked up here by its type.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/runtime_state.h"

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

    static engine::RuntimeField<engine::Ref<UpgradeManager>> Instance;
    // False from the registry's creation until its start; OnInitialized follows.
    static engine::RuntimeField<bool> isInitialized;
    static engine::RuntimeField<engine::Event<>> OnInitialized;

    // Authored: every upgrade asset of the game.
    std::vector<std::shared_ptr<::UpgradeInformation>> upgradeInformation;

    // A purchase made here: the type, its new level and the next level's price.
    engine::Event<UpgradeType, int, float> OnUpgradeUnlocked;

    ~UpgradeManager() override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void Initialize();

    const std::vector<std::shared_ptr<::UpgradeInformation>>& UpgradeInformation() const {
        return upgradeInformation;
    }
    // The first asset of the type, or null.
    std::shared_ptr<::UpgradeInformation> GetUpgrade(UpgradeType type) const;
    // The same; a missing type is logged as an error.
    std::shared_ptr<::UpgradeInformation> ReturnCurrentInformationForUpgrade(UpgradeType type) const;
    // The wallet's cash covers the type's price, whatever currency the upgrade is priced in; a
    // missing type is logged and answers false.
    bool CanAffordUpgrade(UpgradeType type) const;
    // Buys the next level of the type's first asset; raises OnUpgradeUnlocked on success.
    bool TryPurchaseUpgrade(UpgradeType buttonType);
    // The mean level over every asset; 0 without assets.
    float ReturnAverageLevel() const;
    void ClearAllLevels();

    // "Blade", "Capacity", ...: the names that build the upgrades' preference keys.
    static std::string TypeName(UpgradeType type);
};
