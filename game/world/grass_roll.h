#pragma once
// One grass roll (a bale). Its life: thrown up where it was dropped, it falls and lies still on
// the ground; the mower's pickup trigger touching it offers it to the trailer every 0.2 s (once
// its pickup delay has passed) until there is room; collected, it gives up its physics for good
// and rides a trailer slot; handed to a drop-off it jumps there and is cashed out, then goes.
// Loose rolls vanish when the ship leaves or enters, or when they fall below -100.
//
// A sale is a run of Deposit calls, one per roll, index 1 (the top of the stack) to total; what
// happens to a roll depends on the drop-off's exact type (a subclass does not match): the drone
// takes and pays it at once, the animals take it unpaid, the shredder swallows it and pays.
// Selling goes through the top bar's batching, so cash arrives in a few lumps per sale; the
// sale's last roll (thisPercent 1) always pays and stores the cash.
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/runtime_state.h"
#include "engine/core/task.h"
#include "engine/render/material.h"
#include "engine/tween/tween_sequence.h"
#include "game/progression/i_pooled_object.h"
#include "game/world/player_ship_control.h"

namespace engine {
class Collider;
class GameObject;
class Renderer;
class Rigidbody;
}  // namespace engine

class GrassDropoff;
class PlayerController;
class ShredderDropoff;

// Where a roll goes when a trailer or a drop-off takes it: refused, or a slot object and the
// height above it (the stack's layer).
struct GrassRollTarget {
    bool accepted = false;
    engine::Ref<engine::GameObject> slot;
    float yOffset = 0.f;
};

class GrassRoll : public engine::Component, public IPooledObject {
public:
    static constexpr uint8_t kTreeGrassIndex = 99;  // rolls from trees and rocks
    static constexpr float kCheckInterval = 0.2f;
    static constexpr float kThrowSpeed = 75.f;
    static constexpr float kThrowSpin = 80.f;
    static constexpr float kLostHeight = -100.f;

    // Rolls lying on the ground; reset when an island's grass renderer starts.
    static engine::RuntimeField<int> NumGrassOnGround;

    float RollValue = 0.f;
    uint8_t RollQuantity = 0;
    uint8_t GrassIndex = 0;
    engine::Color GrassColor = engine::Colors::white;
    bool HasCollected = false;
    bool SpawnCash = true;                                  // selling it pays
    std::optional<engine::Vector3> OverrideScreenPosition;  // of its cash text
    bool ForceShowCashPayout = false;                       // pays its own value at once
    bool destroyOnDeposit = true;  // kept with the roll; the sale destroys it regardless

    // Authored.
    engine::Ref<engine::Rigidbody> rigidbody;
    engine::Ref<engine::Renderer> rend;  // two material slots, outside and inside
    std::shared_ptr<engine::Material> premiumMaterialOutside;
    std::shared_ptr<engine::Material> premiumMaterialInside;
    bool addUpForce = true;
    float pickupDelay = 2.f;  // seconds; each drop waits a random half to all of it

    ~GrassRoll() override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void OnDisable() override;
    void OnDestroy() override;

    // Resets and throws the roll; also run when it is created.
    void OnObjectSpawn() override;
    // The mower's collect: the roll leaves the ground for the target slot.
    void DoCollect(const GrassRollTarget& target, bool deactivateOnGather);
    // The collect motion, when the target accepts it.
    virtual engine::Task<> PlaceInContainter(GrassRollTarget target, bool deactivateOnGather);
    // One roll of a sale of `total`, `index` from 1 (the top of the stack).
    engine::Task<> Deposit(GrassDropoff* dropoff, int index, int total, bool pay);

    void TryCashOut(bool showText);
    void OnDepositCompleted();
    // Into the shredder: a jump to its target point, then the cash-out.
    void UnParent(ShredderDropoff& shredder);
    void Colorize(const engine::Color& color, bool emissive);
    void SetToPremium();
    void Cleanup();
    // The height where the roll stops falling: the ground under it plus its largest half size.
    // Measured when it is thrown, and again by whoever rescales it afterwards.
    void MeasureGround();
    // Once: removes the rigid body and every collider of the roll.
    void DestroyRB();
    void OnShipChanged(PlayerShipControl::CurrentMovementStatus status);

    float ThisPercent() const { return thisPercent; }
    GrassDropoff* Dropoff() const { return dropoff.Get(); }
    PlayerController* PlayerTarget() const { return playerTarget.Get(); }
    float PickupDelay() const { return pickupDelay; }
    float YPositionMin() const { return yPositionMin; }
    bool HasDestroyedRB() const { return hasDestroyedRB; }
    const engine::Color& CurrentColor() const { return color; }
    const engine::TweenSequence& TweeningSequence() const { return tweeningSequence; }

protected:
    // Runs once when the roll starts; the plain roll does nothing here.
    virtual void OnStartStep() {}
    void SubscribeToShip();
    void UnsubscribeFromShip() { shipSubscription.Reset(); }
    void SetTweeningSequence(engine::TweenSequence sequence) { tweeningSequence = std::move(sequence); }

private:
    engine::Color color = engine::Colors::white;
    engine::Vector3 startingScale{1.f};
    float startingPickupDelay = 2.f;
    float yPositionMin = -std::numeric_limits<float>::max();
    float checkTimer = 0.f;
    bool hasDestroyedRB = false;
    bool cleanedUp = false;
    float thisPercent = 0.f;
    engine::Ref<GrassDropoff> dropoff;
    engine::Ref<PlayerController> playerTarget;
    engine::TweenSequence tweeningSequence;
    engine::Subscription shipSubscription;
};
