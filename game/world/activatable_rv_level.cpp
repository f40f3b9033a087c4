/*
 * Runs the bonus area through one forward path: Awake switches its grass off, the entrance starts
 * ShowArea, the offer's callback runs Activate, and the last animal's OnCompleted leads to
 * CompleteArea, which arms the chest. The flags isActive, hasAnimated and hasSpawnedChest guard
 * these steps, so a repeated trigger or callback changes nothing. The two camera sequences are
 * coroutines that can outlast the area, so they hold a Ref to it and check that before touching
 * members again.
 */
#include "game/world/activatable_rv_level.h"

#include <algorithm>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "game/world/animal_grass_dropoff.h"
#include "game/world/camera_control.h"
#include "game/world/game_manager.h"
#include "game/world/grass_section_controller.h"
#include "game/world/in_game_hud.h"
#include "game/world/player_controller.h"

engine::RuntimeField<engine::Ref<ActivatableRVLevel>> ActivatableRVLevel::Instance;

namespace {

using State = CameraControl::CameraState;

// Takes the opposite of what the manager takes: locked true passes movement status false. Without
// a GameManager it does nothing.
void LockMower(bool locked) {
    if (GameManager* game = GameManager::Instance.Get()) game->SetPlayerMovementStatus(!locked);
}

}  // namespace

ActivatableRVLevel::~ActivatableRVLevel() = default;

// The area lives and dies with its island, so the newest one is the current island's.
void ActivatableRVLevel::Awake() {
    Instance = this;
    // Its grass cannot be cut before the video.
    if (engine::GameObject* field = GrassField()) field->SetActive(false);
    // The handlers capture this, so the subscriptions are kept in a member for OnDestroy to drop.
    for (const auto& ref : allDropoffs)
        if (AnimalGrassDropoff* animals = ref.Get())
            animalSubscriptions.push_back(
                animals->OnCompleted.Subscribe([this](AnimalGrassDropoff* a) { OnAnimalCompleted(a); }));
}

void ActivatableRVLevel::Start() {
    StartCoroutine(DisablePaintingLater());
}

engine::Routine ActivatableRVLevel::DisablePaintingLater() {
    // The painting sets itself up in its first frames; it is switched off only after them.
    for (int i = 0; i < kPaintingOffFrames; ++i) co_await engine::EndOfFrame{};
    // An area opened within those four frames already needs its painting, so it is left on.
    if (isActive) co_return;
    if (engine::Component* p = paintable.Get()) p->SetEnabled(false);
    if (engine::Component* p = paintableTex.Get()) p->SetEnabled(false);
}

void ActivatableRVLevel::OnDestroy() {
    animalSubscriptions.clear();
    // The remover is moved out and the member emptied before the call, so it can run only once
    // even if the call leads back here. It is empty when the area was never opened.
    if (gameBarActivationCallback) {
        auto remove = std::move(gameBarActivationCallback);
        gameBarActivationCallback = nullptr;
        remove(&gameObject());
    }
    // A newer island's area may have taken Instance in its Awake already; clearing it then would
    // lose the live one.
    if (Instance.Get() == this) Instance.Reset();
}

// The search passes true to reach inactive children, because Activate has to find the field that
// Awake switched off. Null when the area has no grass.
engine::GameObject* ActivatableRVLevel::GrassField() const {
    GrassSectionController* field = gameObject().GetComponentInChildren<GrassSectionController>(true);
    return field ? &field->gameObject() : nullptr;
}

void ActivatableRVLevel::OnEntranceTriggerEnter(PlayerController&) {
    if (isActive || hasAnimated) return;
    if (engine::Collider* entrance = activateTriggerCollider.Get()) entrance->gameObject().SetActive(false);
    ShowArea();
}

// The mower and the in-game screen are held during the fly-over. Without a CameraControl the offer
// opens straight away.
engine::Task<> ActivatableRVLevel::ShowArea() {
    engine::Ref<ActivatableRVLevel> self(this);
    hasAnimated = true;
    InGameHud::Current().SetInGameScreenStatus(false);
    LockMower(true);
    if (CameraControl* cameras = CameraControl::Instance.Get()) {
        cameras->SetCamera(State::OpenCameraSlot, displayCamera.Get());
        // Named, not a temporary: GCC 12 destroys temporaries of a co_await operand twice.
        engine::Task<> show =
            cameras->RunShowBuildingSequence(State::OpenCameraSlot, kShowSeconds, kShowTransitionSeconds);
        co_await show;
    }
    // The island can be destroyed while the camera moves; from here on members are read, so a dead
    // area ends the routine.
    if (!self) co_return;
    InGameHud::Current().SetInGameScreenStatus(true);
    const std::string text = animalLocalization ? animalLocalization->GetLocalizedString() : std::string();
    // The callback holds a Ref rather than this, so an answer that comes after the area is gone
    // does nothing.
    InGameHud::Current().OpenRewardedLevelOffer(displaySprite, text, rvButtonString, *this, [self] {
        if (ActivatableRVLevel* area = self.Get()) area->Activate();
    });
}

void ActivatableRVLevel::Activate() {
    if (isActive) return;
    if (engine::Animator* gate = activationAnim.Get()) gate->SetBool("Activate", true);
    if (engine::Collider* floor = moveCollider.Get()) floor->SetEnabled(true);
    if (engine::Component* p = paintable.Get()) p->SetEnabled(true);
    if (engine::Component* p = paintableTex.Get()) p->SetEnabled(true);
    // Set once and never cleared, so the early return above also keeps a second level bar blocker
    // from being added. The remover returned for the first is held until OnDestroy.
    isActive = true;
    if (engine::GameObject* field = GrassField()) field->SetActive(true);
    gameBarActivationCallback = InGameHud::Current().AddLevelBarBlocker(&gameObject());
}

void ActivatableRVLevel::OnAnimalCompleted(AnimalGrassDropoff* animals) {
    // Each animal counts once, whatever it raises later.
    auto it = std::find_if(allDropoffs.begin(), allDropoffs.end(),
                           [animals](const auto& ref) { return ref.Get() == animals; });
    if (it == allDropoffs.end()) return;
    const size_t index = static_cast<size_t>(it - allDropoffs.begin());
    if (index < animalSubscriptions.size()) animalSubscriptions[index].Reset();
    ++numCompleted;
    // Equality is met once, as the count only rises: with three drop-offs, the third completion
    // gives 3 == 3 and starts the ending.
    if (numCompleted == static_cast<int>(allDropoffs.size())) CompleteArea();
}

engine::Task<> ActivatableRVLevel::CompleteArea() {
    engine::Ref<ActivatableRVLevel> self(this);
    InGameHud::Current().SetInGameScreenStatus(false);
    LockMower(true);
    if (CameraControl* cameras = CameraControl::Instance.Get()) {
        cameras->SetCamera(State::OpenCameraSlot, finalDisplayCamera.Get());
        // The eating is handed to the sequence as a function, so it starts when the sequence calls
        // it. It returns one task that finishes when every stack is gone.
        engine::Task<> show = cameras->RunShowBuildingSequence(
            State::OpenCameraSlot, kEndShowSeconds, kEndTransitionSeconds, [self]() -> engine::Task<> {
                std::vector<engine::Task<>> eating;
                if (ActivatableRVLevel* area = self.Get())
                    for (const auto& ref : area->allDropoffs)
                        if (AnimalGrassDropoff* animals = ref.Get()) eating.push_back(animals->EatAllRolls());
                return engine::WhenAll(std::move(eating));
            });
        co_await show;
    } else {
        // Without a camera the animals still eat, and the chest still waits for them to finish.
        std::vector<engine::Task<>> eating;
        for (const auto& ref : allDropoffs)
            if (AnimalGrassDropoff* animals = ref.Get()) eating.push_back(animals->EatAllRolls());
        engine::Task<> all = engine::WhenAll(std::move(eating));
        co_await all;
    }
    if (!self) co_return;
    InGameHud::Current().SetInGameScreenStatus(true);
    LockMower(false);
    InGameHud::Current().AddArrowTargetToQueue(InGameHud::ArrowTarget::Leave);
    IsLevelCompleted = true;
    // The flag starts as true, which makes OnChestTriggerEnter ignore the mower until now. It is
    // cleared before the trigger is switched on, so the first contact counts.
    hasSpawnedChest = false;
    if (engine::Collider* chest = payoutTriggerCollider.Get()) chest->gameObject().SetActive(true);
}

void ActivatableRVLevel::OnChestTriggerEnter(PlayerController&) {
    if (!isActive || hasSpawnedChest) return;
    // Set before the animation starts, so the chest opens once.
    hasSpawnedChest = true;
    if (engine::Animator* chest = chestAnimator.Get()) chest->SetTrigger("Activate");
    if (engine::Collider* trigger = payoutTriggerCollider.Get()) trigger->gameObject().SetActive(false);
}
