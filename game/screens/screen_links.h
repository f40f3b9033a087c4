#pragma once
// The screens' side of the game's calls up: one implementation of each interface the game
// declares, each reaching the screen through the screen registry exactly as the game's code did
// before the screens were a layer of their own (the registry's in-game screen, top bar,
// transition and gift screen, found at every call, and the map's flag). The registry registers them when it
// is created, so they answer for as long as it lives.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "game/progression/screen_buttons.h"
#include "game/world/gift_screen.h"
#include "game/world/in_game_hud.h"
#include "game/world/top_bar_hud.h"
#include "game/world/transition_screen.h"
#include "game/world/world_map_screen.h"

class InGameCanvasLink final : public InGameHud {
public:
    void UpdateKnob(const engine::Vector3& movement, float fraction, bool enabled,
                    std::optional<engine::Vector3> startPoint) override;
    void InitializeBar(const engine::Color& basic, const engine::Color& premium,
                       const engine::Color& secondPremium) override;
    void SetBar(float premium, float normal, float secondPremium, int currentCount, int maximum) override;
    void SetTotalProgress(float amount, bool doPayoutPlayer, bool doRunEvents) override;
    void OnFull() override;
    void OnEmpty() override;
    void EnqueueTextPopup(TextPopup popup) override;
    void SetInfiniteCapacityStatus(bool status) override;
    void UpdateTotalPowerDisplay(int currentPower, int requiredPower) override;
    void SetCuttingPowerInSufficentStatus(bool status) override;
    void AddArrowTargetToQueue(ArrowTarget target, bool forceSet) override;
    void RemoveArrowTargetFromQueue(ArrowTarget target) override;
    void SetWarningNotification(bool status, const std::string& text) override;
    void GrassRollDepositFinal() override;
    void InitializePowerups(const std::vector<std::unique_ptr<PowerUp>>& allPowerups,
                            PlayerController& player) override;

    // ---- The ship's buildings.
    void SetUpgradeStatus(bool status) override;
    void SetRobotStatus(bool status) override;
    void SetBarnStatus(bool status) override;
    void SetFarmStatus(bool status) override;
    void SetStoreStatus(bool status) override;
    engine::Task<> ActivateBuildingUnlock(BuildingType building) override;
    bool HasOverlay() override;
    void SetLeaveIslandStatus(bool status) override;
    void SetInGameScreenStatus(bool shown) override;
    void OpenRewardedLevelOffer(const std::string& sprite, const std::string& text,
                                const std::string& placement, ActivatableRVLevel& level,
                                std::function<void()> callback) override;
    std::function<void(engine::Object*)> AddLevelBarBlocker(engine::Object* blocker) override;

    // ---- The power-up pick-up popup.
    bool TryActivate(std::function<void(PowerUpType, float)> activation, PowerUp& powerUp,
                     GroundPowerupPickup& pickup) override;
    void DeactivatePowerupDisplay(bool triggerAD, bool forceDestroy) override;
};

class ConstantCanvasLink final : public TopBarHud {
public:
    std::optional<std::pair<bool, float>> OnDepositedGrassRoll(float percent, float value) override;
    void SpawnCashText(const engine::Vector3& position, float credited) override;
    void SpawnCurrency(float amount, const engine::Vector3& position, const std::string& item,
                       bool isGem) override;
};

class TransitionCanvasLink final : public TransitionScreen {
public:
    engine::Task<> Activate() override;
};

class PresentUnlockCanvasLink final : public GiftScreen {
public:
    void ShowSkinUnlock(engine::GameObject& gift, std::shared_ptr<Skin> skin,
                        const engine::Object* context) override;
};

class GameMapUIControllerLink final : public WorldMapScreen {
public:
    bool IsMapActive() override;
};

class ScreenRegistryButtons final : public ScreenButtons {
public:
    engine::GameObject* Root() override;
};

// Registers every link for as long as `registry` (the screen registry) lives.
void RegisterScreenLinks(engine::Object& registry);
