/*
 * Connects game code to the screens through small link objects, so callers need not know the
 * canvases. RegisterScreenLinks hands the links to their hooks; afterwards each call looks up its
 * screen through UICanvasManager and forwards its arguments. The links hold no state, so a call
 * made while its screen is absent is not replayed later: most do nothing, while those with a
 * result return an empty, false or finished value. The gift and bonus offer calls log an error
 * instead, because their flow cannot go on without a screen.
 */
#include "game/screens/screen_links.h"

#include <algorithm>
#include <cmath>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/render/camera.h"
#include "game/progression/money_converter.h"
#include "game/progression/resource_manager.h"
#include "game/screens/buildings_hud_link.h"
#include "game/screens/cash_display_text.h"
#include "game/screens/chop_indicator_bar.h"
#include "game/screens/constant_canvas.h"
#include "game/screens/game_map_ui_controller.h"
#include "game/screens/in_game_canvas.h"
#include "game/screens/in_game_progression_bar.h"
#include "game/screens/movement_indicator.h"
#include "game/screens/powerup_ui_controller.h"
#include "game/screens/present_controller.h"
#include "game/screens/present_unlock_canvas.h"
#include "game/screens/rewarded_ad_level_controller.h"
#include "game/screens/transition_ui_element.h"
#include "game/screens/ui_canvas_manager.h"

namespace {

// Looked up at each call rather than cached, so a replaced or destroyed screen leaves no stale
// pointer here. Null when there is no manager or no such canvas, and callers must test for it.
InGameCanvas* InGameScreen() {
    UICanvasManager* screens = UICanvasManager::Instance();
    return screens ? screens->GetCanvasOfType<InGameCanvas>() : nullptr;
}

// Same contract as InGameScreen, for the canvas that the manager holds directly: null until a
// manager exists.
ConstantCanvas* TopBar() {
    UICanvasManager* screens = UICanvasManager::Instance();
    return screens ? screens->ConstantCanvas() : nullptr;
}

}  // namespace

// Needs both the screen and its indicator. An absent startPoint is passed on as it is, leaving its
// meaning to the indicator.
void InGameCanvasLink::UpdateKnob(const engine::Vector3& movement, float fraction, bool enabled,
                                  std::optional<engine::Vector3> startPoint) {
    if (InGameCanvas* screen = InGameScreen())
        if (MovementIndicator* knob = screen->MovementIndicator())
            knob->UpdateKnob(movement, fraction, enabled, startPoint);
}

void InGameCanvasLink::InitializeBar(const engine::Color& basic, const engine::Color& premium,
                                     const engine::Color& secondPremium) {
    if (InGameCanvas* screen = InGameScreen())
        if (ChopIndicatorBar* bar = screen->ChopIndicatorBar())
            bar->InitializeBar(basic, premium, secondPremium);
}

// The argument order differs from InitializeBar: premium comes before normal here, while there the
// basic colour comes first. All three are floats, so swapped values would compile without a
// warning.
void InGameCanvasLink::SetBar(float premium, float normal, float secondPremium, int currentCount,
                              int maximum) {
    if (InGameCanvas* screen = InGameScreen())
        if (ChopIndicatorBar* bar = screen->ChopIndicatorBar())
            bar->SetBar(premium, normal, secondPremium, currentCount, maximum);
}

// The two flags travel with the amount, so without a bar neither a payout nor an event is
// requested from here.
void InGameCanvasLink::SetTotalProgress(float amount, bool doPayoutPlayer, bool doRunEvents) {
    if (InGameCanvas* screen = InGameScreen())
        if (InGameProgressionBar* bar = screen->InGameProgressionBar())
            bar->SetTotalProgress(amount, doPayoutPlayer, doRunEvents);
}

// Nothing is remembered when the screen is absent, so a caller that needs the state shown must
// send it again once the screen exists. The same holds for the plain forwards below.
void InGameCanvasLink::OnFull() {
    if (InGameCanvas* screen = InGameScreen()) screen->OnFull();
}

void InGameCanvasLink::OnEmpty() {
    if (InGameCanvas* screen = InGameScreen()) screen->OnEmpty();
}

void InGameCanvasLink::EnqueueTextPopup(TextPopup popup) {
    if (InGameCanvas* screen = InGameScreen()) screen->EnqueueTextPopup(popup);
}

void InGameCanvasLink::SetInfiniteCapacityStatus(bool status) {
    if (InGameCanvas* screen = InGameScreen()) screen->SetInfiniteCapacityStatus(status);
}

void InGameCanvasLink::UpdateTotalPowerDisplay(int currentPower, int requiredPower) {
    if (InGameCanvas* screen = InGameScreen()) screen->UpdateTotalPowerDisplay(currentPower, requiredPower);
}

void InGameCanvasLink::SetCuttingPowerInSufficentStatus(bool status) {
    if (InGameCanvas* screen = InGameScreen()) screen->SetCuttingPowerInSufficentStatus(status);
}

void InGameCanvasLink::AddArrowTargetToQueue(ArrowTarget target, bool forceSet) {
    if (InGameCanvas* screen = InGameScreen()) screen->AddArrowTargetToQueue(target, forceSet);
}

void InGameCanvasLink::RemoveArrowTargetFromQueue(ArrowTarget target) {
    if (InGameCanvas* screen = InGameScreen()) screen->RemoveArrowTargetFromQueue(target);
}

void InGameCanvasLink::SetWarningNotification(bool status, const std::string& text) {
    if (InGameCanvas* screen = InGameScreen()) screen->SetWarningNotification(status, text);
}

void InGameCanvasLink::GrassRollDepositFinal() {
    if (InGameCanvas* screen = InGameScreen()) screen->GrassRollDepositFinal();
}

// The power-ups stay owned by the caller's unique_ptrs; only references pass through, and the link
// keeps none.
void InGameCanvasLink::InitializePowerups(const std::vector<std::unique_ptr<PowerUp>>& allPowerups,
                                          PlayerController& player) {
    if (InGameCanvas* screen = InGameScreen()) screen->InitializePowerups(allPowerups, player);
}

// ---- The ship's buildings.

void InGameCanvasLink::SetUpgradeStatus(bool status) {
    if (InGameCanvas* screen = InGameScreen()) screen->SetUpgradeStatus(status);
}

void InGameCanvasLink::SetRobotStatus(bool status) {
    if (InGameCanvas* screen = InGameScreen()) screen->SetRobotStatus(status);
}

void InGameCanvasLink::SetBarnStatus(bool status) {
    if (InGameCanvas* screen = InGameScreen()) screen->SetBarnStatus(status);
}

void InGameCanvasLink::SetFarmStatus(bool status) {
    if (InGameCanvas* screen = InGameScreen()) screen->SetFarmStatus(status);
}

void InGameCanvasLink::SetStoreStatus(bool status) {
    if (InGameCanvas* screen = InGameScreen()) screen->SetStoreStatus(status);
}

// Not a coroutine itself: it hands the screen's own task to the caller, who waits for exactly that
// work.
engine::Task<> InGameCanvasLink::ActivateBuildingUnlock(BuildingType building) {
    if (InGameCanvas* screen = InGameScreen()) return screen->ActivateBuildingUnlock(building);
    // An already finished task lets an awaiting caller carry on at once instead of hanging on a
    // screen that is not there.
    return engine::CompletedTask();
}

// No screen counts as no overlay, so a caller waiting for overlays to close is not held up by an
// absent one.
bool InGameCanvasLink::HasOverlay() {
    InGameCanvas* screen = InGameScreen();
    return screen && screen->HasOverlay();
}

void InGameCanvasLink::SetLeaveIslandStatus(bool status) {
    if (InGameCanvas* screen = InGameScreen()) screen->SetLeaveIslandStatus(status);
}

void InGameCanvasLink::SetInGameScreenStatus(bool shown) {
    InGameCanvas* screen = InGameScreen();
    // Tested once up front because both branches need the screen.
    if (!screen) return;
    if (shown)
        screen->Activate();
    else
        screen->Deactivate();
}

void InGameCanvasLink::OpenRewardedLevelOffer(const std::string& sprite, const std::string& text,
                                              const std::string& placement, ActivatableRVLevel& level,
                                              std::function<void()> callback) {
    InGameCanvas* screen = InGameScreen();
    RewardedADLevelController* panel = screen ? screen->RewardedADLevelController() : nullptr;
    // Covers a missing screen as well as a missing panel. The callback is then dropped without
    // being called, so the error is the only sign that the offer did not open.
    if (!panel) {
        engine::Debug::LogError("The bonus area's offer needs the in-game screen's offer panel");
        return;
    }
    panel->Activate(sprite, text, placement, level, std::move(callback));
}

// Returns the bar's function for the blocker, or an empty one when there is no bar. Test it before
// use, since calling an empty std::function throws std::bad_function_call.
std::function<void(engine::Object*)> InGameCanvasLink::AddLevelBarBlocker(engine::Object* blocker) {
    InGameCanvas* screen = InGameScreen();
    InGameProgressionBar* bar = screen ? screen->InGameProgressionBar() : nullptr;
    return bar ? bar->AddBlocker(blocker) : std::function<void(engine::Object*)>();
}

void ConstantCanvasLink::SpawnCurrency(float amount, const engine::Vector3& position, const std::string& item,
                                       bool isGem) {
    // Unlike the plain forwards, a missing top bar does not end the request here: it goes to
    // NullTopBarHud with the same amount, position, item and gem flag.
    if (ConstantCanvas* topBar = TopBar())
        topBar->SpawnCurrency(amount, position, item, -1, true, isGem);
    else
        NullTopBarHud().SpawnCurrency(amount, position, item, isGem);
}

// ---- The power-up pick-up popup.

bool InGameCanvasLink::TryActivate(std::function<void(PowerUpType, float)> activation, PowerUp& powerUp,
                                   GroundPowerupPickup& pickup) {
    InGameCanvas* screen = InGameScreen();
    PowerupUIController* popup = screen ? screen->PowerupUI() : nullptr;
    // Short-circuiting matters: without a popup the result is false and the activation is never
    // moved from. A false result therefore means either that no popup exists or that the popup
    // declined.
    return popup && popup->TryActivate(std::move(activation), powerUp, pickup);
}

void InGameCanvasLink::DeactivatePowerupDisplay(bool triggerAD, bool forceDestroy) {
    InGameCanvas* screen = InGameScreen();
    if (PowerupUIController* popup = screen ? screen->PowerupUI() : nullptr)
        popup->DeactivatePowerupDisplay(triggerAD, forceDestroy);
}

// An empty optional means there was no top bar to ask, which a caller can tell apart from a
// returned pair holding false or zero.
std::optional<std::pair<bool, float>> ConstantCanvasLink::OnDepositedGrassRoll(float percent, float value) {
    if (ConstantCanvas* topBar = TopBar()) return topBar->OnDepositedGrassRoll(percent, value);
    return std::nullopt;
}

void ConstantCanvasLink::SpawnCashText(const engine::Vector3& position, float credited) {
    ResourceManager* pools = ResourceManager::Instance.Get();
    // The pool is checked before spawning, so a scene without cash texts simply shows none.
    if (!pools || !pools->HasPool(CashDisplayText::kPoolTag)) return;
    engine::GameObject* text = pools->SpawnFromPool(CashDisplayText::kPoolTag, position);
    if (!text) return;
    // The amount is rounded up before formatting, so a credit of 12.3 is passed on as 13. Only the
    // text is affected; the credited sum itself is not changed here.
    if (CashDisplayText* display = text->GetComponent<CashDisplayText>())
        display->Initialize(MoneyConverter::ReturnIdleMoneyString(std::ceil(credited), 1, "$"));
    if (ConstantCanvas* topBar = TopBar()) text->transform().SetParent(&topBar->transform(), true);
}

// Returns the transition's own task, or a finished one when there is no transition, so callers can
// await it without checking first.
engine::Task<> TransitionCanvasLink::Activate() {
    UICanvasManager* screens = UICanvasManager::Instance();
    if (TransitionUIElement* transition = screens ? screens->TransitionCanvas() : nullptr)
        return transition->Activate();
    return engine::CompletedTask();
}

// Takes charge of the gift object: on either failure it is destroyed here, so the caller must not
// use it after the call without checking that it still exists. The order is content first, then
// screen, then camera.
void PresentUnlockCanvasLink::ShowSkinUnlock(engine::GameObject& gift, std::shared_ptr<Skin> skin,
                                             const engine::Object* context) {
    PresentController* present = gift.GetComponentInChildren<PresentController>(true);
    if (!present) {
        engine::Debug::LogError("The gift '" + gift.GetName() + "' has no PresentController", context);
        engine::Destroy(&gift);
        return;
    }
    // The skin is set before the screen is activated, so the present already has its content when
    // the screen appears.
    present->Initialize(std::move(skin));
    UICanvasManager* screens = UICanvasManager::Instance();
    // This call both switches to the gift screen and returns it; null means that there is no
    // manager or that it supplied no such screen.
    PresentUnlockCanvas* screen = screens ? screens->SetActiveCanvas<PresentUnlockCanvas>() : nullptr;
    if (!screen) {
        // Without the gift screen nothing would ever close the gift; leave no box behind.
        engine::Debug::LogError("No gift screen is registered to show the won skin", context);
        engine::Destroy(&gift);
        return;
    }
    // The screen needs this link to reach the present it is showing.
    screen->Present = present;
    engine::Camera* main = engine::Camera::Main();
    engine::Camera* giftCamera = present->CamStack();
    // Either camera may be missing; the gift screen is then still active, only without the gift's
    // camera stacked on the main one.
    if (main && giftCamera) {
        auto& stack = main->cameraStack;
        // Compared by the object pointed to, so a camera already in the stack is not added again,
        // for example when the same gift is shown twice.
        const bool stacked = std::any_of(stack.begin(), stack.end(),
                                         [giftCamera](const auto& c) { return c.Get() == giftCamera; });
        if (!stacked) stack.emplace_back(giftCamera);
    }
}

bool GameMapUIControllerLink::IsMapActive() {
    return GameMapUIController::IsMapActive();
}

// The manager's own game object serves as the root for the screen buttons; null while no manager
// exists.
engine::GameObject* ScreenRegistryButtons::Root() {
    UICanvasManager* screens = UICanvasManager::Instance();
    return screens ? &screens->gameObject() : nullptr;
}

// The links are function statics: built on the first call and alive until the program ends, so a
// hook that keeps a reference outlives no link during play. Later calls register the same objects
// again for another registry.
void RegisterScreenLinks(engine::Object& registry) {
    // Stateless: one of each serves every registry.
    static InGameCanvasLink inGame;
    static ConstantCanvasLink topBar;
    static TransitionCanvasLink transition;
    static PresentUnlockCanvasLink gift;
    static GameMapUIControllerLink map;
    static ScreenRegistryButtons buttons;
    // Each hook receives the registry along with its link. A link added here needs its own
    // Register call, since constructing it connects nothing.
    InGameHudHook::Register(registry, inGame);
    TopBarHudHook::Register(registry, topBar);
    TransitionScreenHook::Register(registry, transition);
    GiftScreenHook::Register(registry, gift);
    WorldMapScreenHook::Register(registry, map);
    ScreenButtonsHook::Register(registry, buttons);
    // The ship's working buildings and the delivery drone.
    static BuildingsHudLink buildings;
    BuildingsHudHook::Register(registry, buildings);
}
