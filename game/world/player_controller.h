#pragma once
// The mower. What the ship, the level flow and the rocket rely on lives here: the mower's
// registration, its movement handler (disabled until the ship has docked), the move back to its
// start position on the ship, the blade switch, the leave delay and the number of active
// power-ups. Input, the cutting rule, the trailer and the power-ups themselves come with the
// mower's own parts.
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/task.h"
#include "game/world/character_movement_handler.h"

class PlayerController : public engine::Component {
public:
    static engine::Ref<PlayerController> Instance;
    static engine::Event<bool> OnBladeActiveChanged;

    // Authored.
    engine::Ref<engine::Animator> anim;             // the blade's animator (bool "BladeActive")
    engine::Ref<engine::Animator> trailerAnimator;  // may be empty
    engine::Ref<engine::GameObject> bladeScaler;    // may be empty
    engine::Vector3 AdditionalStartingLocationOffset{0.f};

    // Counts down each frame while above 0; the island's leave zone waits for it.
    float DelayLeaveLevel = 1.f;
    bool IsMovingToStart = false;

    ~PlayerController() override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    CharacterMovementHandler* GetCharacterMovementHandler() const { return characterMovementHandler.Get(); }
    bool BladeActive() const { return bladeActive; }

    // Back to where the mower stood on the ship: 1 s linear move with a 0.25 s turn joined.
    engine::Task<> MoveToStartPosition();
    void SetBladeActiveSystem(bool on);
    // Shows or hides the trailer (when it has an animator) and the blade's scaler.
    void TrySetCartBladeActivationStatus(bool status);
    // The mower carries no power-ups until they are built, so none is active.
    int PowerupActiveCount() const { return 0; }

private:
    engine::Ref<CharacterMovementHandler> characterMovementHandler;
    engine::Vector3 startingLocalPosition{0.f};
    engine::Quaternion startingLocalRotation{1.f, 0.f, 0.f, 0.f};
    bool bladeActive = true;
    engine::Subscription shipStatusSubscription;
};
