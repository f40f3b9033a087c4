#pragma once
// The animals of the rewarded bonus area: a drop-off that wants a fixed number of rolls
// (maxDropoff, authored, counted down as rolls are handed over), pays nothing, stacks the rolls
// beside the animals and celebrates once it has them all. Here is what a roll's deposit needs:
// taking a roll onto the stack and the completion that follows; the hand-over trigger, the
// ground paint and the eating come with the drop-offs.
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/render/particle_system.h"
#include "engine/ui/text.h"
#include "game/world/grass_dropoff.h"
#include "game/world/grass_roll.h"

class AnimalGrassDropoff : public GrassDropoff {
public:
    // Authored.
    std::vector<engine::Ref<engine::GameObject>> grassRollCollectedPosition;  // the stack's slots
    float grassRollOffsetY = 1.87f;
    engine::Ref<engine::ui::Text> totalNumberText;
    engine::Ref<engine::Animator> anim;  // trigger "Scaler"
    engine::Ref<engine::ParticleSystem> confettiSystem;
    engine::Ref<engine::GameObject> deactivateOnWin;

    // Raised once, a second after the animals have all their rolls.
    engine::Event<AnimalGrassDropoff*> OnCompleted;

    ~AnimalGrassDropoff() override;
    void Start() override;

    GrassRollTarget TryCollectGrassRoll(GrassRoll& roll);
    void UpdateNumberDisplay();

    int MaxStart() const { return maxStart; }
    int NumHeld() const { return numHeld; }
    bool HasCompleted() const { return hasCompleted; }
    const std::vector<engine::Ref<GrassRoll>>& AllHeldGrassRolls() const { return allHeldGrassRolls; }

private:
    engine::Routine StartAnimals();
    engine::Routine Complete();

    int maxStart = 0;
    int numHeld = 0;
    bool hasCompleted = false;
    std::vector<engine::Ref<GrassRoll>> allHeldGrassRolls;
};
