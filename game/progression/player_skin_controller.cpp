#include "game/progression/player_skin_controller.h"

#include "game/progression/player_skin_object.h"

PlayerSkinController::~PlayerSkinController() = default;

void PlayerSkinController::FlashRed() {
    for (auto& ref : currentSkinAnimators)
        if (engine::Animator* a = ref.Get()) a->SetTrigger("FlashRed");
}

void PlayerSkinController::SetDrivingSpeed(float speed) {
    for (auto& ref : currentSkinAnimators)
        if (engine::Animator* a = ref.Get()) a->SetFloat("MovementSpeed", speed);
}

void PlayerSkinController::SetIsMowingStatus(bool status) {
    for (auto& ref : currentSkinAnimators)
        if (engine::Animator* a = ref.Get()) a->SetBool("IsCutting", status);
}
