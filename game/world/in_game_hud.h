#pragma once
// What the world tells the in-game screen: the knob under the finger, the capacity bar, the
// level bar, the short text popups, the full and empty trailer, the infinite capacity, the
// blade's power display and its warning, the arrow's targets, the warning banner, the end of a
// sale, the mower's power-ups, the ship's building panels and unlock overlay, and the power-up
// pick-up popup. The names
// are the in-game screen's own; each call happens where the world made it before there was an
// interface, so the screen's work still comes before what follows it.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/task.h"
#include "game/world/power_up_type.h"
#include "game/world/screen_hook.h"

class ActivatableRVLevel;
class GroundPowerupPickup;
class PlayerController;
class PowerUp;

class InGameHud {
public:
    enum class TextPopup { Full = 0, NextIsland = 1, PowerupRefresh = 2, FullAnimals = 3 };
    enum class ArrowTarget { Upgrade = 1, Full = 2, Leave = 99 };

    virtual ~InGameHud() = default;

    // The registered in-game screen, or one that shows nothing.
    static InGameHud& Current();

    // The joystick knob (MovementIndicator.UpdateKnob).
    virtual void UpdateKnob(const engine::Vector3& movement, float fraction, bool enabled,
                            std::optional<engine::Vector3> startPoint) = 0;
    // The capacity bar (ChopIndicatorBar.InitializeBar and SetBar).
    virtual void InitializeBar(const engine::Color& basic, const engine::Color& premium,
                               const engine::Color& secondPremium) = 0;
    virtual void SetBar(float premium, float normal, float secondPremium, int currentCount, int maximum) = 0;
    // The level bar (InGameProgressionBar.SetTotalProgress).
    virtual void SetTotalProgress(float amount, bool doPayoutPlayer, bool doRunEvents) = 0;

    virtual void OnFull() = 0;
    virtual void OnEmpty() = 0;
    virtual void EnqueueTextPopup(TextPopup popup) = 0;
    virtual void SetInfiniteCapacityStatus(bool status) = 0;
    virtual void UpdateTotalPowerDisplay(int currentPower, int requiredPower) = 0;
    virtual void SetCuttingPowerInSufficentStatus(bool status) = 0;
    virtual void AddArrowTargetToQueue(ArrowTarget target, bool forceSet = false) = 0;
    virtual void RemoveArrowTargetFromQueue(ArrowTarget target) = 0;
    virtual void SetWarningNotification(bool status, const std::string& text) = 0;
    // After the last roll of a sale, before its shredding (the blade's cost balancing and the
    // sale's interstitial).
    virtual void GrassRollDepositFinal() = 0;
    // The mower's power-ups, once at its start, for their heads-up buttons.
    virtual void InitializePowerups(const std::vector<std::unique_ptr<PowerUp>>& allPowerups,
                                    PlayerController& player) = 0;

    // ---- The ship's buildings.
    enum class BuildingType { Store = 0, Farm = 1, Upgrade = 2, Sell = 3, Barn = 4, Robot = 5, None = 6 };
    // A building's panel opens (on entry) or closes.
    virtual void SetUpgradeStatus(bool status) = 0;
    virtual void SetRobotStatus(bool status) = 0;
    virtual void SetBarnStatus(bool status) = 0;
    virtual void SetFarmStatus(bool status) = 0;
    virtual void SetStoreStatus(bool status) = 0;
    // The building-unlocked overlay; completes once the player has closed it.
    virtual engine::Task<> ActivateBuildingUnlock(BuildingType building) = 0;
    // A popup covers the screen; many parts hold their own popups back meanwhile.
    virtual bool HasOverlay() = 0;
    // Leaving an island: the leave zone opens (true) or closes the island map.
    virtual void SetLeaveIslandStatus(bool status) = 0;
    // The rewarded bonus area: hides or shows this screen; opens the area's offer panel, whose
    // watched video calls `callback`; hides the level bar until the returned call with `blocker`.
    virtual void SetInGameScreenStatus(bool shown) = 0;
    virtual void OpenRewardedLevelOffer(const std::string& sprite, const std::string& text,
                                        const std::string& placement, ActivatableRVLevel& level,
                                        std::function<void()> callback) = 0;
    virtual std::function<void(engine::Object*)> AddLevelBarBlocker(engine::Object* blocker) = 0;

    // ---- The power-up pick-up popup.
    // Offers `powerUp` lying at `pickup`; false while another is offered. `activation` takes it.
    virtual bool TryActivate(std::function<void(PowerUpType, float)> activation, PowerUp& powerUp,
                             GroundPowerupPickup& pickup) = 0;
    // Closes the popup; `triggerAD` may ask for an interstitial, `forceDestroy` ends the item.
    virtual void DeactivatePowerupDisplay(bool triggerAD, bool forceDestroy) = 0;
};

// No screen: nothing is shown. Tests derive from it to record single calls.
class NullInGameHud : public InGameHud {
public:
    void UpdateKnob(const engine::Vector3&, float, bool, std::optional<engine::Vector3>) override {}
    void InitializeBar(const engine::Color&, const engine::Color&, const engine::Color&) override {}
    void SetBar(float, float, float, int, int) override {}
    void SetTotalProgress(float, bool, bool) override {}
    void OnFull() override {}
    void OnEmpty() override {}
    void EnqueueTextPopup(TextPopup) override {}
    void SetInfiniteCapacityStatus(bool) override {}
    void UpdateTotalPowerDisplay(int, int) override {}
    void SetCuttingPowerInSufficentStatus(bool) override {}
    void AddArrowTargetToQueue(ArrowTarget, bool) override {}
    void RemoveArrowTargetFromQueue(ArrowTarget) override {}
    void SetWarningNotification(bool, const std::string&) override {}
    void GrassRollDepositFinal() override {}
    void InitializePowerups(const std::vector<std::unique_ptr<PowerUp>>&, PlayerController&) override {}

    // ---- The ship's buildings: no panel opens and no overlay waits for a player.
    void SetUpgradeStatus(bool) override {}
    void SetRobotStatus(bool) override {}
    void SetBarnStatus(bool) override {}
    void SetFarmStatus(bool) override {}
    void SetStoreStatus(bool) override {}
    engine::Task<> ActivateBuildingUnlock(BuildingType) override { return engine::CompletedTask(); }
    bool HasOverlay() override { return false; }
    void SetLeaveIslandStatus(bool) override {}
    void SetInGameScreenStatus(bool) override {}
    void OpenRewardedLevelOffer(const std::string&, const std::string&, const std::string&,
                                ActivatableRVLevel&, std::function<void()>) override {}
    std::function<void(engine::Object*)> AddLevelBarBlocker(engine::Object*) override { return {}; }

    // ---- No pick-up popup: an item is never offered and stays where it lies.
    bool TryActivate(std::function<void(PowerUpType, float)>, PowerUp&, GroundPowerupPickup&) override {
        return false;
    }
    void DeactivatePowerupDisplay(bool, bool) override {}
};

using InGameHudHook = ScreenHook<InGameHud, NullInGameHud>;

inline InGameHud& InGameHud::Current() {
    return InGameHudHook::Get();
}
