/*
 * Keeps one pet in step with the pet upgrade's level and sends it back to its place when the ship
 * leaves. ZoneStart subscribes to both events and applies the current level; each upgrade then
 * replaces the pet through OnAnimalUpgraded. A saved tutorial key, set with the first pet, decides
 * whether the barn's auras emit. The mower's contact is passed on to the player's ship interaction
 * with the parking point.
 */
#include "game/world/barn_controller.h"

#include <algorithm>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/templates.h"
#include "engine/prefs/player_prefs.h"
#include "game/progression/upgrade_information.h"
#include "game/world/pet_controller.h"
#include "game/world/player_controller.h"
#include "game/world/player_ship_interaction_control.h"

engine::RuntimeField<engine::Ref<engine::GameObject>> BarnController::animalPositionTransform;

BarnController::BarnController() {
    thisBuildingType = BuildingType::Barn;
    thisCameraState = CameraControl::CameraState::ShowBarn;
}

BarnController::~BarnController() = default;

void BarnController::ZoneStart() {
    ShipZone::ZoneStart();
    animalPositionTransform = animalPosition;
    if (petUpgrade) {
        upgradeSubscription =
            petUpgrade->OnUpgraded.Subscribe([this](int level) { OnAnimalUpgraded(level); });
        // The subscription reports later upgrades, so the level already owned is applied by hand.
        OnAnimalUpgraded(petUpgrade->CurrentLevel());
    }
    hasInitializedBarn = true;
    shipSubscription = PlayerShipControl::OnMovementStatusChanged.Subscribe(
        [this](PlayerShipControl::CurrentMovementStatus status) { OnShipMoved(status); });
}

void BarnController::OnDestroy() {
    // Both handlers capture this, so they are dropped before the zone is torn down.
    upgradeSubscription.Reset();
    shipSubscription.Reset();
    ShipZone::OnDestroy();
}

void BarnController::SetActivationStatus(bool status) {
    ShipZone::SetActivationStatus(status);
    if (status) HasDoneBarnTutorial(engine::PlayerPrefs::GetInt(kTutorialKey, 0) == 1);
}

// True means the tutorial is done and turns the auras' emission off; false turns it on.
void BarnController::HasDoneBarnTutorial(bool status) {
    for (auto& ref : barnAuras)
        if (engine::ParticleSystem* aura = ref.Get()) aura->emission.enabled = !status;
}

void BarnController::DeleteTutorialStatus() {
    engine::PlayerPrefs::DeleteKey(kTutorialKey);
}

void BarnController::OnAnimalUpgraded(int level) {
    if (PetController* pet = currentPet.Get()) engine::Destroy(&pet->gameObject());
    // Cleared at once, so level 0 or an empty animal list leaves the barn with no pet.
    currentPet.Reset();
    if (level <= 0 || allAnimals.empty()) return;
    if (engine::PlayerPrefs::GetInt(kTutorialKey, 0) == 0) {
        engine::PlayerPrefs::SetInt(kTutorialKey, 1);
        HasDoneBarnTutorial(true);
    }
    // Levels count from 1 and the list from 0, and levels past the end keep the last animal: with
    // 3 names, level 1 gives index 0 and level 5 gives clamp(4, 0, 2) = 2.
    const std::string& name =
        allAnimals[static_cast<size_t>(std::clamp(level - 1, 0, static_cast<int>(allAnimals.size()) - 1))];
    // The pet becomes a sibling of the barn rather than its child, so its position and rotation
    // are copied from the place below.
    engine::Transform* parent = transform().Parent();
    engine::GameObject* pet = engine::Templates::Instantiate(name, parent);
    if (!pet) return;
    if (engine::GameObject* place = animalPosition.Get()) {
        pet->transform().SetPosition(place->transform().Position());
        pet->transform().SetRotation(place->transform().Rotation());
    }
    currentPet = engine::Ref<PetController>(pet->GetComponentInChildren<PetController>(true));
    if (!currentPet) engine::Debug::LogError("The pet template " + name + " has no PetController", this);
}

void BarnController::OnShipMoved(PlayerShipControl::CurrentMovementStatus status) {
    if (status != PlayerShipControl::CurrentMovementStatus::Leaving) return;
    PetController* pet = currentPet.Get();
    if (!pet) return;
    // The roll in hand is dealt with before the pet is moved back.
    pet->EatCurrentRoll();
    if (engine::GameObject* place = animalPosition.Get()) {
        pet->transform().SetPosition(place->transform().Position());
        pet->transform().SetRotation(place->transform().Rotation());
    }
}

void BarnController::TriggerContact(engine::Collider& other) {
    PlayerController* player = EnteringPlayer(other);
    if (!player) return;
    const engine::Transform* point = ParkingPoint(vehiclePositionTransform);
    if (!point) return;
    if (PlayerShipInteractionControl* ship = player->PlayerShipInteractionControl())
        ship->OnBarnSectionEntered(*point);
}
