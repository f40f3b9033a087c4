#pragma once
// The animals of the rewarded bonus area: a drop-off that wants a fixed number of rolls
// (maxDropoff, authored, counted down as the mower hands rolls over), pays nothing, stacks the
// rolls beside the animals in layers over its slots and celebrates a second after the first
// roll of the final hand-over arrives. The bonus area later makes them eat the stack, five
// rolls a bite. When they start they paint the ground around them once.
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/task.h"
#include "engine/render/paint_decal.h"
#include "engine/render/paint_hitter.h"
#include "engine/render/particle_system.h"
#include "engine/ui/text.h"
#include "game/world/grass_dropoff.h"
#include "game/world/grass_roll.h"

class AnimalGrassDropoff : public GrassDropoff {
public:
    static constexpr int kRollsPerBite = 5;
    static constexpr int kBiteMilliseconds = 250;
    static constexpr float kEatingHold = 0.5f;  // game seconds "Eating" stays on after a bite
    static constexpr float kCompletionDelay = 1.f;

    // Authored.
    std::vector<engine::Ref<engine::GameObject>> grassRollCollectedPosition;  // the stack's slots
    float grassRollOffsetY = 1.87f;
    engine::Ref<engine::ui::Text> totalNumberText;
    engine::Ref<engine::Animator> anim;        // trigger "Scaler"
    engine::Ref<engine::Animator> animalAnim;  // bool "Eating"
    engine::Ref<engine::ParticleSystem> confettiSystem;
    engine::Ref<engine::GameObject> deactivateOnWin;
    engine::Ref<engine::PaintHitter> hitNearby;
    engine::Ref<engine::PaintDecal> decal;

    // Raised once, a second after the animals have all their rolls.
    engine::Event<AnimalGrassDropoff*> OnCompleted;

    ~AnimalGrassDropoff() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

    // A roll of a hand-over arrives: refused once the animals hold all they wanted.
    GrassRollTarget TryCollectGrassRoll(GrassRoll& roll);
    // Eats the stack from the top, a bite every 250 ms; completes when it is gone.
    engine::Task<> EatAllRolls();
    void UpdateNumberDisplay();

    int MaxStart() const { return maxStart; }
    int NumHeld() const { return numHeld; }
    bool HasCompleted() const { return hasCompleted; }
    float EatTimer() const { return eatTimer; }
    const std::vector<engine::Ref<GrassRoll>>& AllHeldGrassRolls() const { return allHeldGrassRolls; }

private:
    engine::Routine StartAnimals();
    engine::Routine Complete();
    void Bite();

    int maxStart = 0;
    int numHeld = 0;
    bool hasCompleted = false;
    float eatTimer = -1.f;
    std::vector<engine::Ref<GrassRoll>> allHeldGrassRolls;
};
