#include "game/world/animal_grass_dropoff.h"

#include <string>

#include "engine/core/game_object.h"
#include "game/progression/haptic_manager.h"

AnimalGrassDropoff::~AnimalGrassDropoff() = default;

void AnimalGrassDropoff::Start() {
    StartCoroutine(StartAnimals());
}

engine::Routine AnimalGrassDropoff::StartAnimals() {
    co_await engine::EndOfFrame{};
    co_await engine::EndOfFrame{};
    maxStart = maxDropoff;
    UpdateNumberDisplay();
}

GrassRollTarget AnimalGrassDropoff::TryCollectGrassRoll(GrassRoll& roll) {
    if (numHeld >= maxStart) return {};
    ++numHeld;
    if (!hasCompleted && maxDropoff == 0) {
        hasCompleted = true;
        StartCoroutine(Complete());
    }
    allHeldGrassRolls.emplace_back(&roll);
    if (engine::Animator* a = anim.Get()) a->SetTrigger("Scaler");
    UpdateNumberDisplay();
    if (grassRollCollectedPosition.empty()) return {};
    const size_t k = allHeldGrassRolls.size() - 1;
    const size_t slots = grassRollCollectedPosition.size();
    return {true, grassRollCollectedPosition[k % slots], grassRollOffsetY * static_cast<float>(k / slots)};
}

engine::Routine AnimalGrassDropoff::Complete() {
    co_await engine::Seconds{1.f};
    if (engine::ParticleSystem* confetti = confettiSystem.Get())
        for (engine::ParticleSystem* system : confetti->gameObject().GetComponentsInChildren<engine::ParticleSystem>())
            system->Play();
    HapticManager::PlayHaptic(HapticManager::Preset::MediumImpact);
    if (engine::GameObject* hide = deactivateOnWin.Get()) hide->SetActive(false);
    OnCompleted.Invoke(this);
}

void AnimalGrassDropoff::UpdateNumberDisplay() {
    if (engine::ui::Text* text = totalNumberText.Get())
        text->SetText(std::to_string(numHeld) + "/" + std::to_string(maxStart));
}
