/*
 * Forwards the buildings' calls to the in-game screen, looked up afresh each time so that no
 * pointer to a screen is kept. While there is no such screen, the calls do nothing.
 */
#include "game/screens/buildings_hud_link.h"

#include <utility>

#include "game/screens/in_game_canvas.h"
#include "game/screens/ui_canvas_manager.h"
#include "game/screens/upgrade_button.h"

namespace {

InGameCanvas* InGameScreen() {
    UICanvasManager* screens = UICanvasManager::Instance();
    return screens ? screens->GetCanvasOfType<InGameCanvas>() : nullptr;
}

}  // namespace

void BuildingsHudLink::SetFarmButtonStatus(bool status) {
    if (InGameCanvas* screen = InGameScreen()) screen->SetFarmButtonStatus(status);
}

void BuildingsHudLink::ActivateRobotTimer(PowerUp& robotPowerup, PlayerController* player) {
    if (InGameCanvas* screen = InGameScreen()) screen->ActivateRobotTimer(robotPowerup, player);
}

void BuildingsHudLink::OnRobotExitButtonPressed() {
    if (InGameCanvas* screen = InGameScreen()) screen->OnRobotExitButtonPressed();
}

void BuildingsHudLink::TrySetDroneCanvasActivationStatus(bool status, std::function<void()> callback) {
    // Without a screen the callback is dropped uncalled, so a caller can't count on it running.
    if (InGameCanvas* screen = InGameScreen())
        screen->TrySetDroneCanvasActivationStatus(status, std::move(callback));
}

void BuildingsHudLink::ActivateDroneTimer(PowerUp& dronePowerup, PlayerController* player) {
    if (InGameCanvas* screen = InGameScreen()) screen->ActivateDroneTimer(dronePowerup, player);
}

// Needs no screen: it works on the upgrade row found under the given button object, and does
// nothing if there is none.
void BuildingsHudLink::SetRVOnlyStatus(engine::GameObject& buttonObject, bool status) {
    if (UpgradeButton* row = buttonObject.GetComponentInChildren<UpgradeButton>(true))
        row->SetRVOnlyStatus(status);
}
