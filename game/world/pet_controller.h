#pragma once
// The pet of the barn: it follows the mower over the island, walks to the rolls lying loose in
// its sensing volume and eats them, each cashed out like a sale with the payout shown at the
// pet. While the player is in the barn it stands in its place there.
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/runtime_state.h"
#include "engine/tween/tween_sequence.h"
#include "game/world/grass_roll.h"
#include "game/world/in_game_hud.h"

class CharacterMovementHandler;
class PlayerController;

class PetController : public engine::Component {
public:
    static constexpr float MinDistanceToPlayer = 90.f;
    static constexpr float kEatDistance = 50.f;
    static constexpr float kWalkSpeed = 50.f;
    static constexpr float kStuckSeconds = 8.f;
    static constexpr int kGroundCheckFrames = 60;

    // The last pet that started.
    static engine::RuntimeField<engine::Ref<PetController>> Instance;

    // Authored.
    float consumptionSpeed = 1.f;  // seconds to eat one roll

    ~PetController() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    // Finishes the current roll at once: it is cashed out.
    void EatCurrentRoll();
    void OnPlayerInteractionChanged(InGameHud::BuildingType building, bool status);

    GrassRoll* TargetGrassRoll() const { return targetGrassRoll.Get(); }
    const std::vector<engine::Ref<GrassRoll>>& AllRolls() const { return allRolls; }
    bool IsInFarm() const { return isInFarm; }

private:
    void Ease(float rate);

    engine::Ref<PlayerController> player;
    engine::Ref<CharacterMovementHandler> movementHandler;
    engine::Ref<engine::Animator> anim;  // float "MovementSpeed", bool "Eating"
    engine::Ref<GrassRoll> targetGrassRoll;
    engine::Ref<GrassRoll> eatingGrassRoll;
    std::vector<engine::Ref<GrassRoll>> allRolls;
    float currentEatTimer = 0.f;
    float timeRunning = 0.f;
    bool isInFarm = false;
    engine::TweenSequence movementSequence;
    engine::Subscription interactionSubscription;
};
