/*
 * Runs a rocket flight as one coroutine, TakeOff, which alternates between starting an animation
 * and waiting for a flag to fall. The constructor registers the two message handlers by name, and
 * those handlers lower the flags when the animation events arrive. The mower's parent and local
 * pose are saved before boarding and put back after the landing. Around the landing the ship holds
 * a task that finishes only when TakeOff reaches its last line.
 */
#include "game/world/rocket_ship_controller.h"

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/tween/tweens.h"
#include "game/progression/player_skin_controller.h"
#include "game/progression/player_skin_object.h"
#include "game/world/camera_control.h"
#include "game/world/frame_condition.h"
#include "game/world/player_controller.h"
#include "game/world/player_ship_control.h"
#include "game/world/transition_screen.h"

namespace {

// The task handed to the ship: it runs once `landed` completes, logs, and releases the ship.
engine::Task<> LandingWaiter(engine::Task<> landed) {
    co_await landed;
    engine::Debug::Log("Landing Completed");
}

// The active vehicle model, told when the mower boards or leaves the rocket.
void TellVehicleModel(PlayerController& player, bool inRocket) {
    PlayerSkinController* skins = player.GetPlayerSkinController();
    if (PlayerSkinObject* model = skins ? skins->PlayerSkin() : nullptr)
        model->OnRocketShipStatusChanged(inRocket);
}

void SetCameraState(CameraControl::CameraState state) {
    if (CameraControl* cameras = CameraControl::Instance.Get()) cameras->SetCameraState(state);
}

}  // namespace

RocketShipController::RocketShipController() {
    AddMessageHandler("OnTakeOffAnimationCompleted",
                      [this](const std::string&) { OnTakeOffAnimationCompleted(); });
    AddMessageHandler("OnGlassAnimationCompleted",
                      [this](const std::string&) { OnGlassAnimationCompleted(); });
}

RocketShipController::~RocketShipController() = default;

engine::Task<> RocketShipController::TakeOff(PlayerController& playerController) {
    // The flight spans many frames, so both objects are held through references that turn empty
    // when their object is destroyed. They are tested again after the waits, before the object is
    // used.
    engine::Ref<RocketShipController> self(this);
    engine::Ref<PlayerController> player(&playerController);
    engine::Transform& mower = player->transform();
    // Saved before boarding, because the tweens below overwrite all three values with the seat's
    // pose.
    const engine::Vector3 localPosition = mower.LocalPosition();
    const engine::Quaternion localRotation = mower.LocalRotation();
    const engine::Vector3 localScale = mower.LocalScale();
    engine::Ref<engine::GameObject> parent(mower.Parent() ? &mower.Parent()->gameObject() : nullptr);
    // Named, not temporaries: GCC 12 destroys temporaries of a co_await operand twice.
    const FrameCondition glassEvent([self] { return !self || !self->awaitingAnimationGlassCallback; });
    // Both conditions also come true when the rocket is gone, so the wait ends and the check after
    // it can leave. This one serves the take-off and the landing, so both animations must report
    // through OnTakeOffAnimationCompleted.
    const FrameCondition takeOffEvent([self] { return !self || !self->awaitingAnimationCallback; });

    SetCameraState(CameraControl::CameraState::Rocket);
    // The flag goes up before the animator is told, otherwise an event could lower it first and
    // the wait would miss it.
    awaitingAnimationGlassCallback = true;
    if (anim) anim->SetBool("Glass Open", true);
    co_await glassEvent;
    if (!self || !player) co_return;

    player->TrySetCartBladeActivationStatus(false);
    if (engine::GameObject* seat = playerVehicleTarget.Get())
        player->transform().SetParent(&seat->transform());
    auto boarding = engine::Tweens::Sequence();
    boarding.Append(engine::Tweens::LocalJump(player->transform(), engine::Vec3::zero, 20.f, 1, 1.f))
        .Join(engine::Tweens::LocalRotateQuaternion(player->transform(), engine::Quat::identity, 1.f))
        .Join(engine::Tweens::Scale(player->transform(), engine::Vec3::one, 1.f));
    TellVehicleModel(*player, true);
    co_await boarding;
    if (!self || !player) co_return;

    awaitingAnimationGlassCallback = true;
    if (anim) anim->SetBool("Glass Open", false);
    co_await glassEvent;
    if (!self) co_return;

    awaitingAnimationCallback = true;
    if (anim) anim->SetTrigger("Take Off");
    co_await takeOffEvent;
    // The mower is not tested here: nothing touches it until after the landing, so the flight goes
    // on without it.
    if (!self) co_return;

    co_await TransitionScreen::Current().Activate();
    if (!self) co_return;

    engine::TaskCompletionSource<> landed;
    if (PlayerShipControl* ship = PlayerShipControl::Instance.Get())
        ship->JumpToStartPositionDelayMovement(LandingWaiter(landed.GetTask()));

    awaitingAnimationCallback = true;
    if (anim) anim->SetTrigger("Landing");
    co_await takeOffEvent;
    if (self && player) {
        TellVehicleModel(*player, false);
        engine::GameObject* home = parent.Get();
        // The parent comes first because the saved values are local to it. If the old parent is
        // gone, the mower ends up without one.
        player->transform().SetParent(home ? &home->transform() : nullptr, false);
        player->transform().SetLocalPosition(localPosition);
        player->transform().SetLocalRotation(localRotation);
        player->transform().SetLocalScale(localScale);
        player->TrySetCartBladeActivationStatus(true);
        SetCameraState(CameraControl::CameraState::FullIsland);
    }
    // Placed outside the block above so that the ship's task completes even if the rocket or the
    // mower vanished during the landing.
    landed.TrySetResult();
}
