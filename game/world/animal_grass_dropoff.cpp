/*
 * Takes rolls in two steps: OnTriggerEnter books a whole hand-over by lowering maxDropoff, then
 * TryCollectGrassRoll receives its rolls one by one and counts them in numHeld. A booked-out
 * maxDropoff together with an arriving roll starts Complete, which raises OnCompleted after its
 * delay. EatAllRolls later empties the stack, while Update ends the eating animation once bites
 * stop coming.
 */
#include "game/world/animal_grass_dropoff.h"

#include <algorithm>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "game/progression/haptic_manager.h"
#include "game/world/player_controller.h"

AnimalGrassDropoff::~AnimalGrassDropoff() = default;

void AnimalGrassDropoff::Start() {
    StartCoroutine(StartAnimals());
}

engine::Routine AnimalGrassDropoff::StartAnimals() {
    // The island's paintable ground is enabled by then.
    co_await engine::EndOfFrame{};
    // The hit and the stamp are each made once, and both components are then switched off so they
    // paint no further.
    co_await engine::EndOfFrame{};
    engine::PaintHitter* hitter = hitNearby.Get();
    engine::PaintDecal* stamp = decal.Get();
    if (hitter) hitter->SetEnabled(true);
    if (stamp) stamp->SetEnabled(true);
    if (hitter) {
        hitter->HandleHit(hitter->transform().Position());
        hitter->EndStroke();
    }
    if (stamp) stamp->Stamp();
    if (hitter) hitter->SetEnabled(false);
    if (stamp) stamp->SetEnabled(false);
    // Keeps the full wanted count for the display and the limit on rolls, since maxDropoff falls
    // with each hand-over.
    maxStart = maxDropoff;
    UpdateNumberDisplay();
}

void AnimalGrassDropoff::Update() {
    // Bites come 250 ms apart, within the half-second hold, so at normal game speed the bool stays
    // on between them.
    if (engine::Time::GameTime() - eatTimer > kEatingHold)
        if (engine::Animator* a = animalAnim.Get()) a->SetBool("Eating", false);
}

void AnimalGrassDropoff::OnTriggerEnter(engine::Collider& other) {
    if (maxDropoff <= 0) return;
    PlayerController* player = other.gameObject().GetComponentInParent<PlayerController>();
    if (!player) return;
    // The mower sends min(held, maxDropoff) and answers what it held, so this lowers the wanted
    // count by exactly the rolls sent, before the first of them arrives.
    maxDropoff = std::max(maxDropoff - player->EmptyContainer(*this), 0);
}

GrassRollTarget AnimalGrassDropoff::TryCollectGrassRoll(GrassRoll& roll) {
    if (numHeld >= maxStart) return {};
    ++numHeld;
    // Zero means the last hand-over is booked, so its first roll starts the celebration and the
    // rest still stack during the delay. The flag keeps those from starting it again.
    if (!hasCompleted && maxDropoff == 0) {
        hasCompleted = true;
        StartCoroutine(Complete());
    }
    allHeldGrassRolls.emplace_back(&roll);
    if (engine::Animator* a = anim.Get()) a->SetTrigger("Scaler");
    UpdateNumberDisplay();
    const size_t k = allHeldGrassRolls.size() - 1;
    if (grassRollCollectedPosition.empty()) {
        // No authored slots: the stack rises on the animals themselves.
        return {true, engine::Ref<engine::GameObject>(&gameObject()),
                grassRollOffsetY * static_cast<float>(k)};
    }
    const size_t slots = grassRollCollectedPosition.size();
    // Slots fill in turn and each full round adds a layer: with 3 slots, roll index 7 goes to slot
    // 1 on layer 2, at 2 * 1.87 = 3.74.
    return {true, grassRollCollectedPosition[k % slots], grassRollOffsetY * static_cast<float>(k / slots)};
}

engine::Routine AnimalGrassDropoff::Complete() {
    co_await engine::Seconds{kCompletionDelay};
    if (engine::ParticleSystem* confetti = confettiSystem.Get())
        for (engine::ParticleSystem* system :
             confetti->gameObject().GetComponentsInChildren<engine::ParticleSystem>())
            system->Play();
    HapticManager::PlayHaptic(HapticManager::Preset::MediumImpact);
    if (engine::GameObject* hide = deactivateOnWin.Get()) hide->SetActive(false);
    OnCompleted.Invoke(this);
}

void AnimalGrassDropoff::Bite() {
    if (engine::Animator* a = animalAnim.Get()) a->SetBool("Eating", true);
    eatTimer = static_cast<float>(engine::Time::GameTime());
}

engine::Task<> AnimalGrassDropoff::EatAllRolls() {
    engine::Ref<AnimalGrassDropoff> self(this);
    Bite();
    // The Ref is tested first because the animals may be destroyed during the delay. Twelve rolls
    // go in bites of 5, 5 and 2. numHeld is not lowered, so the display stays full and no new
    // rolls are accepted.
    while (self && !allHeldGrassRolls.empty()) {
        for (int i = 0; i < kRollsPerBite && !allHeldGrassRolls.empty(); ++i) {
            engine::Ref<GrassRoll> roll = allHeldGrassRolls.back();
            allHeldGrassRolls.pop_back();
            if (GrassRoll* eaten = roll.Get()) eaten->Cleanup();
        }
        Bite();
        co_await engine::Delay(kBiteMilliseconds);
    }
}

void AnimalGrassDropoff::UpdateNumberDisplay() {
    if (engine::ui::Text* text = totalNumberText.Get())
        text->SetText(std::to_string(numHeld) + "/" + std::to_string(maxStart));
}
