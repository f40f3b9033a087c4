#pragma once
// The barn panel on the in-game screen: the pet of the current level (picture and name) and its
// next level for gems or a rewarded video; the first level is free in the barn tutorial, which
// hides the exit until the pet is taken. At the top level only the top-level objects show.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/localization.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

class UpgradeInformation;

class PetUpgradeUIController : public engine::Component {
public:
    // Authored.
    std::shared_ptr<UpgradeInformation> petUpgrade;
    engine::Ref<engine::ui::Image> petDisplayImage;
    engine::Ref<engine::ui::Text> petName;
    std::vector<std::unique_ptr<engine::LocalizedString>> petNames;  // one per level, from 0
    std::vector<engine::Ref<engine::ui::Text>> gemCostText;
    std::vector<engine::Ref<engine::GameObject>> canUpgradeObjects;
    std::vector<engine::Ref<engine::GameObject>> maxLevelObjects;
    engine::Ref<engine::GameObject> gemCanAffordObject;
    engine::Ref<engine::GameObject> gemCantAffordObject;
    engine::Ref<engine::GameObject> isPaidParent;
    engine::Ref<engine::GameObject> isFreeParent;
    engine::Ref<engine::GameObject> exitButton;

    ~PetUpgradeUIController() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void OnUpgraded(int level);
    void OnGemsChanged(float gems);
    void SetIsMaxLevel(bool status);
    // The free first pet: the exit is hidden until it is taken.
    void ActivateTutorial();
    void SetIsFreeStatus(bool status);

    // The panel's buttons.
    void DoUpgrade();
    void OnPayGemsButtonPressed();
    void OnRewardedADCompleted();

    bool IsMaxLevel() const { return isMaxLevel; }

private:
    static float Gems();

    bool isMaxLevel = false;
    engine::Subscription upgradeSubscription;
    engine::Subscription localizationSubscription;
    engine::Subscription gemSubscription;
};
