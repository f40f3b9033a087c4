#pragma once
// The rewarded bonus area of an island: a fenced piece of grass with animals that a rewarded
// video opens. Driving into its entrance shows it with a camera fly-over and offers it on the
// in-game screen; after the video its grass becomes cuttable and its rolls go to its animals;
// once every animal is satisfied they eat, and a chest becomes available that pays out when the
// mower drives to it. While the area exists (Instance) the island plays by the bonus rules: no
// interstitials, stars that pay nothing, the animals' full-trailer popup, and a leave zone that
// starts the journey at once.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/localization.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/runtime_state.h"
#include "engine/core/task.h"
#include "engine/physics/collider.h"
#include "engine/render/virtual_camera.h"

class AnimalGrassDropoff;
class PlayerController;

class ActivatableRVLevel : public engine::Component {
public:
    static constexpr float kShowSeconds = 1.f;
    static constexpr float kShowTransitionSeconds = 2.f;
    static constexpr float kEndShowSeconds = 1.5f;
    static constexpr float kEndTransitionSeconds = 1.f;
    static constexpr int kPaintingOffFrames = 4;

    // The area of the current island; empty when there is none or once it is destroyed.
    static engine::RuntimeField<engine::Ref<ActivatableRVLevel>> Instance;

    // Authored.
    bool isShredderActive = true;  // the shredder and the pet may take rolls on this island
    engine::Ref<engine::VirtualCamera> displayCamera;       // the opening fly-over
    engine::Ref<engine::VirtualCamera> finalDisplayCamera;  // the end's
    engine::Ref<engine::Animator> activationAnim;           // the gate, bool "Activate"
    engine::Ref<engine::Collider> activateTriggerCollider;  // the entrance
    engine::Ref<engine::Collider> payoutTriggerCollider;    // the chest's, hidden until the end
    engine::Ref<engine::Collider> moveCollider;             // enabled when the area opens
    std::string displaySprite;                              // the offer panel's picture
    // The area's cut-mark painting, off until the area opens.
    engine::Ref<engine::Component> paintable;
    engine::Ref<engine::Component> paintableTex;
    std::string rvButtonString;  // the placement of the offer's rewarded-ad button
    std::vector<engine::Ref<AnimalGrassDropoff>> allDropoffs;
    engine::Ref<engine::Animator> chestAnimator;                // trigger "Activate"
    std::optional<engine::LocalizedString> animalLocalization;  // the offer panel's text

    bool IsLevelCompleted = false;  // every animal is satisfied

    ~ActivatableRVLevel() override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    bool IsShredderActive() const { return isShredderActive; }
    bool IsActive() const { return isActive; }
    bool HasAnimated() const { return hasAnimated; }
    bool HasSpawnedChest() const { return hasSpawnedChest; }
    int NumCompleted() const { return numCompleted; }

    // The mower reached the entrance: the fly-over and the offer, once.
    void OnEntranceTriggerEnter(PlayerController& player);
    // Opens the area (the offer's callback); once.
    void Activate();
    // The mower reached the chest.
    void OnChestTriggerEnter(PlayerController& player);

private:
    engine::Task<> ShowArea();
    engine::Task<> CompleteArea();
    engine::Routine DisablePaintingLater();
    void OnAnimalCompleted(AnimalGrassDropoff* animals);
    engine::GameObject* GrassField() const;

    bool isActive = false;
    bool hasAnimated = false;
    bool hasSpawnedChest = true;
    int numCompleted = 0;
    std::function<void(engine::Object*)> gameBarActivationCallback;
    std::vector<engine::Subscription> animalSubscriptions;
};
