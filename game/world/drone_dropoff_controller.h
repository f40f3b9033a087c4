#pragma once
// The delivery drone: a drop-off hovering over its zone that takes the carried rolls (each paid
// at once by its deposit), flies them to the shredder, hands them in there without paying again
// and flies back. Its capacity (maxDropoff) and the length of a flight leg are upgrades; a ship
// leaving while it flies takes the drone and its load away.
#include <memory>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/task.h"
#include "engine/tween/tween_sequence.h"
#include "game/world/grass_dropoff.h"
#include "game/world/grass_roll.h"
#include "game/world/player_ship_control.h"

class ShredderDropoff;
class UpgradeInformation;

class DroneDropoffController : public GrassDropoff {
public:
    static constexpr float kTurnSeconds = 0.5f;
    static constexpr float kPitchDegrees = 15.f;
    static constexpr float kShredderOffsetX = 50.f;
    static constexpr float kHoverAmplitude = 10.f;
    // A leg takes 8 s at speed level 0 and 1 s at the top level.
    static constexpr float kSlowestLeg = 8.f;
    static constexpr float kLegSpan = 7.f;

    // Authored.
    std::vector<engine::Ref<engine::GameObject>> grassRollCollectedPosition;
    float grassRollOffsetY = 1.87f;
    std::shared_ptr<UpgradeInformation> capacityUpgrade;
    std::shared_ptr<UpgradeInformation> movementSpeedUpgrade;
    float movementSpeed = 10.f;  // seconds of one flight leg

    // A delivery is under way (set by the zone when it hands the rolls over).
    bool IsMoving = false;

    ~DroneDropoffController() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The next slot and layer, or a refusal when the drone is full or has no slot.
    GrassRollTarget TryCollectGrassRoll(GrassRoll& roll);
    // The delivery flight, started when the last roll of a hand-over has been placed.
    engine::Task<> OnLastRollCollected();
    // Hands the held rolls to the shredder, unpaid (they were paid when taken).
    engine::Task<> DropOffAtShredder(ShredderDropoff& shredder);

    void OnCapactiyUpgraded(int level);
    void OnMovementSpeedUpgraded(int level);
    void OnShipMoved(PlayerShipControl::CurrentMovementStatus status);

    int CurrentCount() const { return currentCount; }
    const std::vector<engine::Ref<GrassRoll>>& AllHeldGrassRolls() const { return allHeldGrassRolls; }
    float StartYPosition() const { return startYPosition; }
    bool IsGone() const { return isGone; }

private:
    std::vector<engine::Ref<GrassRoll>> allHeldGrassRolls;
    int currentCount = 0;
    float startYPosition = 0.f;
    bool isGone = false;
    engine::TweenSequence travelToShredderSequence;
    engine::Subscription capacitySubscription;
    engine::Subscription speedSubscription;
    engine::Subscription shipSubscription;
};
