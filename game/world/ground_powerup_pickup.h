#pragma once
// A power-up item lying on the island. While the mower stands on it and no popup covers the
// screen it is offered through the in-game screen's pick-up popup; driving off closes the popup.
// An item offered more than `maxTrigger` times goes when the mower drives off it, unless its
// power-up had never been activated when it was offered. Any change of the ship's status ends
// every item: they belong to the island.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/runtime_state.h"
#include "engine/physics/collider.h"

class PlayerController;
class PowerupDetails;

class GroundPowerupPickup : public engine::Component {
public:
    static constexpr int kDefaultMaxTrigger = 2;

    // Where every item lies; the drops keep their distance from them.
    static engine::RuntimeField<std::vector<engine::Vector3>> AllGroundPowerups;

    // Authored.
    std::shared_ptr<PowerupDetails> powerupDetails;
    int maxTrigger = kDefaultMaxTrigger;

    ~GroundPowerupPickup() override;
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    // Called by the popup when it closes (`fromPopup`) and when the mower drives off.
    void OnExit(bool forceDestroy, bool fromPopup);

    int NumTriggers() const { return numTriggers; }
    engine::Collider* ActivationCollider() const { return activationCollider.Get(); }

private:
    engine::Ref<engine::Collider> activationCollider;
    engine::Ref<PlayerController> player;
    int numTriggers = 0;
    engine::Vector3 recordedPosition{0.f};
    bool recorded = false;
    engine::Subscription shipSubscription;
};
