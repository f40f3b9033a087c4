#pragma once
// The screen shown while an island is played: the heads-up widgets the mower drives (the
// capacity bar, the joystick knob, the pointing arrow and the level bar), the short text popups
// shown one at a time, the warning banner and the no-video toast, the arrow's targets, the
// infinite-capacity state, the blade's power display with its too-weak warning, the five building
// panels, the building-unlocked overlay, the power-up buttons with their countdown badges and the
// earnings power-up's badge.
#include <climits>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/localization.h"
#include "engine/core/object.h"
#include "engine/core/task.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/screens/ui_canvas_element.h"
#include "game/world/in_game_hud.h"
#include "game/world/player_ship_control.h"
#include "game/world/power_up.h"

class ChopIndicatorBar;
class GameMapUIController;
class DroneActivationUIController;
class PetUpgradeUIController;
class RobotUIControl;
class GemPayoutUIController;
class InGameProgressionBar;
class MovementIndicator;
class PlayerController;
class PointingArrow;
class PowerupDisplayUI;
class PowerupUIController;
class RewardedADButton;
class RewardedADLevelController;
class UpgradeButton;

class InGameCanvas : public UICanvasElement {
public:
    // The world names them through the interface it calls this screen by.
    using BuildingType = InGameHud::BuildingType;
    using TextPopup = InGameHud::TextPopup;
    using ArrowTarget = InGameHud::ArrowTarget;

    static constexpr float kPopupSpacing = 1.f;  // seconds of game time between text popups

    // Authored. Declared before the accessors, whose names are the types' own.
    engine::Ref<::ChopIndicatorBar> chopIndicatorBar;
    engine::Ref<::MovementIndicator> movementIndicator;
    engine::Ref<::PointingArrow> pointingArrow;
    engine::Ref<::InGameProgressionBar> inGameProgressionBar;
    engine::Ref<engine::GameObject> strictlyInGameParent;
    // The building panels, each shown while its bool "Active" is on.
    engine::Ref<engine::Animator> upgradeAnimator;  // also bool "HandTutorialActive"
    engine::Ref<engine::Animator> robotAnimator;
    engine::Ref<engine::Animator> farmAnimator;  // also bool "Button Active", the farm's notice
    engine::Ref<engine::Animator> barnAnimator;
    engine::Ref<engine::Animator> storeAnimator;
    engine::Ref<engine::ui::Toggle> mowerTab;    // the upgrade panel's first tab
    engine::Ref<engine::Animator> noAdAnimator;  // the no-video toast, trigger "Trigger No Ad"
    // The building-unlocked overlay; its own close button hides it.
    engine::Ref<engine::GameObject> buildingUnlockedParent;
    engine::Ref<engine::GameObject> farmUnlockedParent;
    engine::Ref<engine::GameObject> storeUnlockedParent;
    engine::Ref<engine::GameObject> barnUnlockedParent;
    engine::Ref<engine::GameObject> robotUnlockedParent;
    // The power-up buttons' row and the countdown badges' row.
    engine::Ref<engine::GameObject> powerupLayoutTransform;
    engine::Ref<engine::GameObject> powerupTimerLayoutTransform;
    // The earnings power-up's badge: its countdown while it runs, its video offer while not.
    engine::Ref<engine::ui::Text> earningsMultiplierDisplayTimeText;
    engine::Ref<engine::GameObject> earningsActiveObject;
    engine::Ref<engine::GameObject> earningsInactiveObject;
    engine::Ref<RewardedADButton> earningsADButton;
    // The star payout popups.
    engine::Ref<GemPayoutUIController> gemPayoutUI;
    engine::Ref<GemPayoutUIController> cashPayoutUI;
    // Text popups, each fired by its trigger "Activate".
    engine::Ref<engine::Animator> grassFull;
    engine::Ref<engine::Animator> grassFullPets;
    engine::Ref<engine::Animator> nextIslandAnim;
    engine::Ref<engine::Animator> powerupRefreshAnim;
    engine::Ref<engine::Animator> warningNotificationAnim;  // the warning banner, bool "Active"
    // The blade-too-weak warning and the power display.
    engine::Ref<engine::GameObject> cuttingPowerWarning;
    engine::Ref<engine::ui::Text> totalPowerDisplay;
    engine::LocalizedString totalPowerLocalization;
    // ---- The blade's row under the warning, and the power-up pick-up popup.
    engine::Ref<UpgradeButton> cuttingPowerUpgrade;
    engine::Ref<PowerupUIController> powerupUI;

    ~InGameCanvas() override;
    void Activate() override;
    void Deactivate() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    ::ChopIndicatorBar* ChopIndicatorBar() const { return chopIndicatorBar.Get(); }
    ::MovementIndicator* MovementIndicator() const { return movementIndicator.Get(); }
    ::PointingArrow* PointingArrow() const { return pointingArrow.Get(); }
    ::InGameProgressionBar* InGameProgressionBar() const { return inGameProgressionBar.Get(); }
    GemPayoutUIController* GemPayoutUI() const { return gemPayoutUI.Get(); }
    GemPayoutUIController* CashPayoutUI() const { return cashPayoutUI.Get(); }
    UpgradeButton* CuttingPowerUpgrade() const { return cuttingPowerUpgrade.Get(); }
    PowerupUIController* PowerupUI() const { return powerupUI.Get(); }

    // A popup covers the screen: the power-up pick-up popup or one of the payout popups is open.
    // The drone and gift popups join them with those features.
    bool HasOverlay() const;

    static constexpr const char* kNoAdTrigger = "Trigger No Ad";
    void TriggerNoAD();

    // The building panels. Every opening remembers the cash; closing the upgrade panel with less
    // (something was bought) asks for the upgrade interstitial.
    void SetUpgradeStatus(bool status);
    void SetRobotStatus(bool status);
    void SetBarnStatus(bool status);
    void SetFarmStatus(bool status);
    void SetStoreStatus(bool status);
    void SetFarmButtonStatus(bool status);
    // Cash reaches about 1.7e38 on the cost table, past any integer; unset is the largest int32.
    static constexpr double kCashEnterUnset = static_cast<double>(INT_MAX);
    double CashEnterValue() const { return cashEnterValue; }

    // Waits for the ship to be idle with no level transition, shows the overlay with the
    // building's panel and completes once the player has closed it.
    engine::Task<> ActivateBuildingUnlock(BuildingType building);
    // After `delayTask` (when given): the gem payout with `doPayoutPlayer`, then the way off the
    // island unless this island is the last.
    engine::Task<> DelayActivateLeave(std::optional<engine::Task<>> delayTask, bool doPayoutPlayer);
    // After the last roll of a sale: the blade's cost balancing, then 750 ms later the sale's
    // interstitial while no building panel is open.
    static constexpr int kFinalSellAdDelayMilliseconds = 750;
    engine::Task<> GrassRollDepositFinal();
    void SetStrictlyInGameParentActivationStatus(bool status);

    // ---- The building panels' exit buttons: each closes its panel, then takes the mower out.
    void OnUpgradeExitButtonPressed();
    void OnRobotExitButtonPressed();
    void OnBarnExitButtonPressed();
    void OnFarmExitButtonPressed();
    void OnStoreExitButtonPressed();

    // Called once by the mower at its start: a button per power-up, in order; the arrow and the
    // offered buttons follow the ship from then on.
    void InitializePowerups(const std::vector<std::unique_ptr<PowerUp>>& allPowerups,
                            PlayerController& player);
    // At most two power-ups already used once are offered, rotating with the global level, or on
    // some levels the two least used; a running one stays shown.
    void OnLevelStart();
    // A countdown badge for the power-up unless one shows already. `owner`: the object whose end
    // ends the power-up (its mower), or none.
    void ActivatePowerupTimer(PowerUp& powerup, const engine::Object* owner = nullptr);
    void OnMovementChanged(PlayerShipControl::CurrentMovementStatus status);
    const std::vector<engine::Ref<PowerupDisplayUI>>& AllPowerupUI() const { return allPowerupUI; }
    // The earnings badge's video reward.
    void ActivateBonusEarnings();
    void UpdateEarningsPowerupDisplayStatus(bool status, PowerUp& powerUp);
    // "{minutes:00}:{seconds:00}", never below 00:00.
    static std::string EarningsTimeText(float remaining);
    int EarningsLabelRebuilds() const { return earningsRebuilds; }

    // Queued once: a popup already waiting is not queued again.
    void EnqueueTextPopup(TextPopup popup);
    const std::deque<TextPopup>& PopupQueue() const { return popupQueue; }

    static constexpr float kWarningSeconds = 2.f;
    // Shows or hides the warning banner; either way it goes 2 s later. The banner's own text is
    // authored: `text` is not shown.
    void SetWarningNotification(bool status, const std::string& text);
    float WarningNotificationTimer() const { return warningNotificationTimer; }

    // The trailer became full: the "Full" popup and the arrow to the place to sell.
    void OnFull();
    void OnEmpty();
    void SetInfiniteCapacityStatus(bool status);

    // The highest target present wins: Leave over Full over Upgrade.
    void AddArrowTargetToQueue(ArrowTarget target, bool forceSet = false);
    void RemoveArrowTargetFromQueue(ArrowTarget target);
    void ActivateArrows();
    void DeactivateArrows();
    void RefreshArrowDisplay();
    const std::vector<ArrowTarget>& CurrentArrowTargets() const { return currentArrowTargets; }

    // "{label} (<color=red|green>{current} </color>/{required})".
    void UpdateTotalPowerDisplay(int currentPower, int requiredPower);
    void SetCuttingPowerInSufficentStatus(bool status);

    // Leaving an island. Authored: the island map.
    engine::Ref<::GameMapUIController> gameMapUIController;
    ::GameMapUIController* GameMapUIController() const { return gameMapUIController.Get(); }
    // The leave zone's entry (true) and exit: the arrow into it goes, the island map opens or closes.
    void SetLeaveIslandStatus(bool status);
    // Authored: the rewarded bonus area's offer panel.
    engine::Ref<::RewardedADLevelController> rewardedADLevelController;
    ::RewardedADLevelController* RewardedADLevelController() const { return rewardedADLevelController.Get(); }
    // ---- The ship's working buildings and the delivery drone.
    engine::Ref<DroneActivationUIController> droneActivation;  // the drone popup
    // The heads-up buttons of the robot's and the drone's power-ups (PowerupDisplayUI templates).
    std::string robotButtonTemplate;
    std::string droneButtonTemplate;
    engine::Ref<::RobotUIControl> robotUIControl;
    engine::Ref<::PetUpgradeUIController> petUpgradeUIController;
    DroneActivationUIController* DroneActivation() const { return droneActivation.Get(); }
    ::RobotUIControl* RobotUIControl() const { return robotUIControl.Get(); }
    ::PetUpgradeUIController* PetUpgradeUIController() const { return petUpgradeUIController.Get(); }
    // Opens the drone popup with `callback` (true) or closes it (false).
    void TrySetDroneCanvasActivationStatus(bool status, std::function<void()> callback);
    // The drone's heads-up button and its countdown badge.
    void ActivateDroneTimer(PowerUp& drone, PlayerController* player);
    // The robot's heads-up button and badge; the robot panel stores the start.
    void ActivateRobotTimer(PowerUp& robot, PlayerController* player);
    // The farm panel's claim buttons: the scene's farm empties its silo times `multiplier`.
    void EmptySilo(float multiplier);

private:
    void AddProcessPowerupButton(const std::string& buttonTemplate, PowerUp& powerup,
                                 PlayerController* player);

    void ShowTotalPower();
    void UpdateEarningsTimer();
    void SubscribeEarnings();
    // What every panel does around its own: the heads-up group and the payout popups give way
    // while it is open, and the cash at opening is remembered.
    void CoverForPanel(bool open);
    static void SetActive(engine::Animator* anim, bool status);

    std::deque<TextPopup> popupQueue;
    float popupQueueTimerLast = -1.f;
    float warningNotificationTimer = 0.f;
    double cashEnterValue = kCashEnterUnset;
    bool farmNotificationActive = false;
    std::vector<ArrowTarget> currentArrowTargets;
    bool arrowActive = false;
    int currentPower = 0;
    int requiredPower = 0;
    std::vector<engine::Ref<PowerupDisplayUI>> allPowerupUI;
    float lastSecondCheck = -1.f;
    int earningsRebuilds = 0;
    PowerUp* subscribedEarnings = nullptr;
    engine::Subscription earningsSubscription;
    engine::Subscription shipSubscription;
    engine::Subscription localizationSubscription;
};
