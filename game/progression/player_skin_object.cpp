#include "game/progression/player_skin_object.h"

PlayerSkinObject::~PlayerSkinObject() = default;

void PlayerSkinObject::OnRedStatusChanged(bool status) {
    if (engine::Animator* a = skinAnimator.Get()) a->SetBool("IsRed", status);
}

void PlayerSkinObject::OnRocketShipStatusChanged(bool status) {
    if (engine::Animator* a = skinAnimator.Get()) a->SetBool("InShip", status);
}
