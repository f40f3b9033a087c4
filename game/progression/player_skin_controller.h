#pragma once
// The display of the active skins on the mower. Here: what the mower tells the vehicle model
// (its driving speed, mowing, the red flash of a wall hit) and the model's description; spawning
// the models for the chosen skins comes with the skin store.
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

class PlayerSkinObject;

class PlayerSkinController : public engine::Component {
public:
    // Every animator of the vehicle model shown.
    std::vector<engine::Ref<engine::Animator>> currentSkinAnimators;
    // The model's description; empty while no model is shown.
    engine::Ref<PlayerSkinObject> playerSkin;

    ~PlayerSkinController() override;

    PlayerSkinObject* PlayerSkin() const { return playerSkin.Get(); }
    // Trigger "FlashRed" on every vehicle animator.
    void FlashRed();
    // Float "MovementSpeed" on every vehicle animator.
    void SetDrivingSpeed(float speed);
    // Bool "IsCutting" on every vehicle animator.
    void SetIsMowingStatus(bool status);
};
