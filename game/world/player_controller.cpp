#include "game/world/player_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/singleton.h"
#include "engine/core/time.h"
#include "engine/tween/tweens.h"
#include "game/world/camera_control.h"
#include "game/world/game_manager.h"
#include "game/world/player_ship_control.h"

engine::Ref<PlayerController> PlayerController::Instance;
engine::Event<bool> PlayerController::OnBladeActiveChanged;

PlayerController::~PlayerController() = default;

void PlayerController::Awake() {
    Instance = this;
    characterMovementHandler = gameObject().GetComponent<CharacterMovementHandler>();
    startingLocalPosition = transform().LocalPosition();
    startingLocalRotation = transform().LocalRotation();
}

void PlayerController::Start() {
    shipStatusSubscription = PlayerShipControl::OnMovementStatusChanged.Subscribe(
        [this](PlayerShipControl::CurrentMovementStatus status) {
            // Driving is handed over once the ship has docked outside a journey.
            GameManager* game = GameManager::Instance.Get();
            if (status == PlayerShipControl::CurrentMovementStatus::Idle &&
                !(game && game->IsRunningLevelTransition))
                if (CharacterMovementHandler* handler = characterMovementHandler.Get())
                    handler->SetEnabled(true);
        });
    if (CharacterMovementHandler* handler = characterMovementHandler.Get()) {
        handler->SetEnabled(false);
        if (CameraControl* cameras = CameraControl::Instance.Get()) {
            engine::GameObject* focus = handler->cameraFocusTransform.Get();
            cameras->AssignCamerasToPlayer(focus ? focus->transform() : transform());
        }
    }
}

void PlayerController::Update() {
    if (DelayLeaveLevel > 0.f) DelayLeaveLevel -= engine::Time::DeltaTime();
}

void PlayerController::OnDestroy() {
    shipStatusSubscription.Reset();
    engine::ReleaseSingleton(Instance, this);
}

engine::Task<> PlayerController::MoveToStartPosition() {
    engine::Ref<PlayerController> self(this);
    IsMovingToStart = true;
    auto sequence = engine::Tweens::Sequence();
    sequence
        .Append(engine::Tweens::LocalMove(transform(),
                                          startingLocalPosition + AdditionalStartingLocationOffset, 1.f)
                    .SetEase(engine::Ease::Linear))
        .Join(engine::Tweens::LocalRotateQuaternion(transform(), startingLocalRotation, 0.25f));
    co_await sequence;
    if (self) self->IsMovingToStart = false;
}

void PlayerController::SetBladeActiveSystem(bool on) {
    OnBladeActiveChanged.Invoke(on);
    bladeActive = on;
    if (engine::Animator* a = anim.Get()) a->SetBool("BladeActive", on);
}

void PlayerController::TrySetCartBladeActivationStatus(bool status) {
    if (engine::Animator* trailer = trailerAnimator.Get()) trailer->gameObject().SetActive(status);
    if (engine::GameObject* scaler = bladeScaler.Get()) scaler->SetActive(status);
}
