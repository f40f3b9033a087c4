#pragma once
// The screen shown while an island is played. Here: the heads-up widgets the mower drives (the
// capacity bar, the joystick knob, the pointing arrow and the level bar), the short text popups
// shown one at a time, the arrow's targets, the infinite-capacity state and the blade's power
// display with its too-weak warning. The building panels, payout popups and power-up buttons
// arrive with those features.
#include <deque>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/localization.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"
#include "game/screens/ui_canvas_element.h"
#include "game/world/in_game_hud.h"

class ChopIndicatorBar;
class InGameProgressionBar;
class MovementIndicator;
class PointingArrow;

class InGameCanvas : public UICanvasElement {
public:
    enum class BuildingType { Store = 0, Farm = 1, Upgrade = 2, Sell = 3, Barn = 4, Robot = 5, None = 6 };
    // The world names them through the interface it calls this screen by.
    using TextPopup = InGameHud::TextPopup;
    using ArrowTarget = InGameHud::ArrowTarget;

    static constexpr float kPopupSpacing = 1.f;  // seconds of game time between text popups

    // Authored. Declared before the accessors, whose names are the types' own.
    engine::Ref<::ChopIndicatorBar> chopIndicatorBar;
    engine::Ref<::MovementIndicator> movementIndicator;
    engine::Ref<::PointingArrow> pointingArrow;
    engine::Ref<::InGameProgressionBar> inGameProgressionBar;
    engine::Ref<engine::GameObject> strictlyInGameParent;
    engine::Ref<engine::Animator> upgradeAnimator;  // bool "HandTutorialActive"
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

    // A popup covers the screen. None of the covering popups (power-up pick-up, drone, payouts,
    // gift) is part of the screen yet, so none can be open.
    bool HasOverlay() const { return false; }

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

private:
    void ShowTotalPower();

    std::deque<TextPopup> popupQueue;
    float popupQueueTimerLast = -1.f;
    float warningNotificationTimer = 0.f;
    std::vector<ArrowTarget> currentArrowTargets;
    bool arrowActive = false;
    int currentPower = 0;
    int requiredPower = 0;
    engine::Subscription shipSubscription;
    engine::Subscription localizationSubscription;
};
