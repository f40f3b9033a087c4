#pragma once
// The delivery drone: a drop-off that takes the carried rolls over its zone (paying each at
// once), flies them to the shredder, hands them in there without paying again and flies back.
// Here is what a roll's deposit needs: taking a roll onto a slot and the delivery flight that
// the last roll of a hand-over starts. Its capacity and speed upgrades, its hovering and its
// zone's power-up come with the drone.
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/task.h"
#include "game/world/grass_dropoff.h"
#include "game/world/grass_roll.h"

class ShredderDropoff;

class DroneDropoffController : public GrassDropoff {
public:
    static constexpr float kTurnSeconds = 0.5f;
    static constexpr float kPitchDegrees = 15.f;
    static constexpr float kShredderOffsetX = 50.f;

    // Authored.
    std::vector<engine::Ref<engine::GameObject>> grassRollCollectedPosition;
    float grassRollOffsetY = 1.87f;
    float movementSpeed = 10.f;  // seconds of one flight leg

    // A delivery is under way (set by the zone when it hands the rolls over).
    bool IsMoving = false;

    ~DroneDropoffController() override;
    void Start() override;
    void OnDestroy() override;

    GrassRollTarget TryCollectGrassRoll(GrassRoll& roll);
    // The delivery flight, started when the last roll of a hand-over has been placed.
    engine::Task<> OnLastRollCollected();
    // Hands the held rolls to the shredder, unpaid (they were paid when taken).
    engine::Task<> DropOffAtShredder(ShredderDropoff& shredder);

    int CurrentCount() const { return currentCount; }
    const std::vector<engine::Ref<GrassRoll>>& AllHeldGrassRolls() const { return allHeldGrassRolls; }
    float StartYPosition() const { return startYPosition; }

private:
    std::vector<engine::Ref<GrassRoll>> allHeldGrassRolls;
    int currentCount = 0;
    float startYPosition = 0.f;
    bool isGone = false;
    engine::TweenSequence travelToShredderSequence;
};
