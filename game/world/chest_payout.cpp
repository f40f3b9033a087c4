/*
 * Pays out a chest on two named messages: the landing spawns cash worth a share of the blade's
 * current upgrade cost and then gems, and the completed leave destroys the object.
 */
#include "game/world/chest_payout.h"

#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "game/progression/audio_manager.h"
#include "game/progression/upgrade_information.h"
#include "game/world/player_controller.h"
#include "game/world/top_bar_hud.h"

ChestPayout::ChestPayout() {
    AddMessageHandler("OnChestLanded", [this](const std::string&) { OnChestLanded(); });
    AddMessageHandler("OnLeaveCompleted", [this](const std::string&) { OnLeaveCompleted(); });
}

ChestPayout::~ChestPayout() = default;

// Ties go to the even number: 2.5 gives 2 and 3.5 gives 4.
float ChestPayout::CashFor(float bladeCost) {
    // The current rounding mode is to nearest with ties to even.
    return std::nearbyint(bladeCost * kCashShare);
}

// Without a mower or blade upgrade the cash is 0, but the gems still come. Without a main camera
// the world position is passed on unprojected.
void ChestPayout::OnChestLanded() {
    PlayerController* mower = PlayerController::Instance.Get();
    UpgradeInformation* blade = mower ? mower->BladeUpgrade() : nullptr;
    const float cash = CashFor(blade ? blade->ReturnCurrentCost() : 0.f);
    engine::Vector3 position = transform().Position();
    if (engine::Camera* camera = engine::Camera::Main()) position = camera->WorldToScreenPoint(position);
    TopBarHud::Current().SpawnCurrency(cash, position, kItem, false);
    if (AudioManager* audio = AudioManager::Instance.Get()) audio->AddSoundToQueue("ChestOpen");
    TopBarHud::Current().SpawnCurrency(kGems, position, kItem, true);
}

void ChestPayout::OnLeaveCompleted() {
    engine::Destroy(&gameObject());
}
