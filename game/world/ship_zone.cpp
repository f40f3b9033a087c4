/*
 * Moves a building between locked and open and plays its unlock. Start compares the level progress
 * with levelToEnable and passes the result through SetActivationStatus to RunActivationStatus, a
 * coroutine that waits for the overlay and then for the camera sequence, which in turn runs
 * BuildingActivation. hasInitialized tells the first judgement from later ones, and isActive,
 * written as the coroutine ends, decides how EnteringPlayer treats a collider.
 */
#include "game/world/ship_zone.h"

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/tween/tweens.h"
#include "game/progression/haptic_manager.h"
#include "game/world/game_manager.h"
#include "game/world/player_controller.h"

ShipZone::~ShipZone() = default;

void ShipZone::Start() {
    ZoneStart();
}

void ShipZone::ZoneStart() {
    // With levelToEnable 3, a LevelStarted() of 4 gives 3 >= 3 and the building opens at once; a 3
    // gives 2 and it starts locked.
    SetActivationStatus(GameManager::LevelStarted() - 1 >= levelToEnable);
    // Set after the call, because RunActivationStatus must still see false here: that makes a
    // locked start subscribe and an open start skip the show.
    hasInitialized = true;
}

void ShipZone::OnDestroy() {
    levelSubscription.Reset();
}

void ShipZone::SetActivationStatus(bool status) {
    RunActivationStatus(status);
}

engine::Task<> ShipZone::RunActivationStatus(bool status) {
    // Turns null if the zone is destroyed during a wait, so it is tested before members are
    // touched again.
    engine::Ref<ShipZone> self(this);
    if (!status) {
        if (!hasInitialized) {
            if (GameManager* game = GameManager::Instance.Get())
                levelSubscription =
                    game->OnLevelChanged.Subscribe([this](int level) { OnLevelChanged(level); });
            if (engine::ui::Text* name = nameText.Get()) name->SetColor({1.f, 1.f, 1.f, kLockedNameAlpha});
        }
    } else if (hasInitialized) {
        // Dropped before the first wait, so a level change during the show cannot start a second
        // one through this subscription.
        levelSubscription.Reset();
        showingUnlock = true;
        // Named, not temporaries: GCC 12 destroys temporaries of a co_await operand twice.
        engine::Task<> overlay = InGameHud::Current().ActivateBuildingUnlock(thisBuildingType);
        co_await overlay;
        if (!self) co_return;
        if (CameraControl* cameras = CameraControl::Instance.Get()) {
            engine::Task<> show = cameras->RunShowBuildingSequence(
                thisCameraState, kShowHoldSeconds, kShowBlendSeconds, [self]() -> engine::Task<> {
                    if (!self) return engine::CompletedTask();
                    return self->BuildingActivation();
                });
            co_await show;
        } else {
            engine::Task<> grow = BuildingActivation();
            co_await grow;
        }
        if (!self) co_return;
        if (engine::ui::Text* name = nameText.Get()) name->SetColor({1.f, 1.f, 1.f, 1.f});
        showingUnlock = false;
    }
    // Until the show ends isActive is still false, so a collider entering meanwhile raises the
    // locked sign and no mower is taken in.
    isActive = status;
    SetBuildingComponentActivationStatus(status);
}

void ShipZone::OpenWithoutLocking() {
    isActive = true;
    hasInitialized = true;
    SetBuildingComponentActivationStatus(true);
}

void ShipZone::OnLevelChanged(int level) {
    SetActivationStatus(level >= levelToEnable);
}

engine::Task<> ShipZone::BuildingActivation() {
    engine::Ref<ShipZone> self(this);
    engine::GameObject* scaler = scalerObjectForActivation.Get();
    // Read before the scale is zeroed below, as this is the size the tween grows back to.
    const engine::Vector3 authored = scaler ? scaler->transform().LocalScale() : engine::Vec3::one;
    SetBuildingComponentActivationStatus(true);
    if (scaler) scaler->transform().SetLocalScale(engine::Vec3::zero);
    if (engine::ParticleSystem* confetti = confettiExplodeSystem.Get()) {
        confetti->Play();
        for (engine::ParticleSystem* child :
             confetti->gameObject().GetComponentsInChildren<engine::ParticleSystem>())
            if (child != confetti) child->Play();
    }
    HapticManager::PlayHaptic(HapticManager::Preset::MediumImpact);
    if (scaler) {
        engine::Tween grow = engine::Tweens::Scale(scaler->transform(), authored, kGrowInSeconds)
                                 .SetEase(engine::Ease::OutElastic);
        co_await grow;
        if (!self) co_return;
    }
    // With a scaler the whole task lasts about 1.5 s, 1 s of growth plus these 500 ms; without
    // one, only the 500 ms.
    engine::Task<> settle = engine::Delay(kAfterGrowInMilliseconds);
    co_await settle;
}

void ShipZone::SetBuildingComponentActivationStatus(bool status) {
    for (auto& object : groundEnableObjects)
        if (engine::GameObject* o = object.Get()) o->SetActive(status);
    for (auto& object : groundDisableObjects)
        if (engine::GameObject* o = object.Get()) o->SetActive(!status);
}

void ShipZone::OnTriggerEnter(engine::Collider& other) {
    TriggerContact(other);
}

void ShipZone::OnTriggerExit(engine::Collider&) {
    SetLockedSign(false);
}

void ShipZone::SetLockedSign(bool status) {
    if (engine::Animator* sign = lockedAnim.Get()) sign->SetBool("Active", status);
}

PlayerController* ShipZone::EnteringPlayer(engine::Collider& other) {
    // Tested before the player lookup, so any collider raises a locked building's sign, not just
    // the mower's.
    if (!isActive) {
        SetLockedSign(true);
        return nullptr;
    }
    PlayerController* player = other.gameObject().GetComponentInParent<PlayerController>(true);
    if (!player || player->IsMovingToStart) return nullptr;
    return player;
}

const engine::Transform* ShipZone::ParkingPoint(const engine::Ref<engine::GameObject>& parking) {
    if (engine::GameObject* point = parking.Get()) return &point->transform();
    engine::Debug::LogError("A building without its parking point cannot take the mower in", this);
    return nullptr;
}
