#pragma once
// The barn on the ship, home of the pet. The pet level is the Pet upgrade: level 0 is no pet,
// level L places the L-th authored animal at the barn's place. The barn's auras glow until the
// first pet exists (the barn tutorial, "BarnTutorial" 1 once done). The ship leaving ends the
// pet's meal at once and puts it back in the barn.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/runtime_state.h"
#include "engine/render/particle_system.h"
#include "game/world/player_ship_control.h"
#include "game/world/ship_zone.h"

class PetController;
class UpgradeInformation;

class BarnController : public ShipZone {
public:
    static constexpr const char* kTutorialKey = "BarnTutorial";

    // The pet's place in the barn, published for the pet.
    static engine::RuntimeField<engine::Ref<engine::GameObject>> animalPositionTransform;

    // Authored.
    engine::Ref<engine::GameObject> vehiclePositionTransform;  // where the mower parks
    engine::Ref<engine::GameObject> animalPosition;
    std::vector<std::string> allAnimals;  // pet templates, one per level from 1
    std::shared_ptr<UpgradeInformation> petUpgrade;
    std::vector<engine::Ref<engine::ParticleSystem>> barnAuras;

    BarnController();
    ~BarnController() override;
    void OnDestroy() override;

    void SetActivationStatus(bool status) override;
    void OnAnimalUpgraded(int level);
    // The auras glow exactly while the tutorial is not done.
    void HasDoneBarnTutorial(bool status);
    // Tester operation.
    static void DeleteTutorialStatus();
    void OnShipMoved(PlayerShipControl::CurrentMovementStatus status);

    PetController* CurrentPet() const { return currentPet.Get(); }
    bool HasInitializedBarn() const { return hasInitializedBarn; }

protected:
    void ZoneStart() override;
    void TriggerContact(engine::Collider& other) override;

private:
    engine::Ref<PetController> currentPet;
    bool hasInitializedBarn = false;
    engine::Subscription upgradeSubscription;
    engine::Subscription shipSubscription;
};
