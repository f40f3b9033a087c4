/*
 * Switches the view by enabling virtual cameras and leaves the blending to the brain found in
 * Awake. Both the show sequence and the player setup go through SetCameraState. A cut or custom
 * time is written into the brain's shared default blend, so RestoreBlend has to undo it later.
 * Without a brain the cameras still switch, but the blend settings are skipped.
 */
#include "game/world/camera_control.h"

#include <array>
#include <cmath>
#include <exception>
#include <string>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/singleton.h"
#include "game/world/game_manager.h"

engine::RuntimeField<engine::Ref<CameraControl>> CameraControl::Instance;
engine::RuntimeField<engine::Ref<engine::Camera>> CameraControl::camera;

namespace {
// Indexed by the numeric value of CameraState, so the order must match the enum: ShowShop is 11
// and stands at index 11.
constexpr std::array<const char*, 16> kStateNames = {
    "InGame",      "InGameFar", "Upgrade", "WorldMap", "Rocket",   "Farm",     "Store",     "FullIsland",
    "LeaveIsland", "Barn",      "Robot",   "ShowShop", "ShowBarn", "ShowFarm", "ShowRobot", "OpenCameraSlot",
};
}  // namespace

CameraControl::~CameraControl() = default;

std::string CameraControl::StateName(CameraState state) {
    auto index = static_cast<size_t>(state);
    return index < kStateNames.size() ? kStateNames[index] : std::to_string(static_cast<int>(state));
}

engine::Camera* CameraControl::Camera() {
    if (engine::Camera* c = camera.Get()) return c;
    return engine::Camera::Main();
}

// A controller that is refused registration leaves before the lookup, so it cannot overwrite the
// shared camera of the registered one. The brain's authored blend time is saved here, before a
// switch can change it.
void CameraControl::Awake() {
    if (!engine::RegisterSingleton(Instance, this)) return;
    brain = gameObject().GetComponentInChildren<engine::CameraBrain>(true);
    if (engine::CameraBrain* b = brain.Get()) {
        camera = b->gameObject().GetComponent<engine::Camera>();
        defaultTransitionDuration = b->defaultBlend.time;
    }
}

void CameraControl::OnDestroy() {
    engine::ReleaseSingleton(Instance, this);
}

void CameraControl::SetCameraState(CameraState state, bool doCut, std::optional<float> transitionDuration) {
    engine::Debug::Log("Transition Camera: " + StateName(state));
    engine::CameraBrain* b = brain.Get();
    if (b && doCut) b->defaultBlend.style = engine::CameraBlendStyle::Cut;
    if (b && transitionDuration) b->defaultBlend.time = *transitionDuration;
    if (b && (transitionDuration || doCut)) {
        // An earlier restore still waiting would put the default time back in the middle of this
        // blend, so it is stopped and a fresh one started.
        StopCoroutine(cameraTransitionRoutine);
        cameraTransitionRoutine = StartCoroutine(RestoreBlend(defaultTransitionDuration));
    }
    // Disable first, so that the newly live camera is the one enabled last.
    for (auto& entry : allDetails)
        if (engine::VirtualCamera* vc = entry.camera.Get(); vc && entry.associatedCameraState != state)
            vc->SetEnabled(false);
    // Runs after the whole disabling pass, so a camera listed under this state and another one
    // ends enabled. A state without a camera leaves all the listed ones off.
    for (auto& entry : allDetails)
        if (engine::VirtualCamera* vc = entry.camera.Get(); vc && entry.associatedCameraState == state)
            vc->SetEnabled(true);
}

// The style returns at the end of the frame, the time only after `duration`: with a default of 2
// s, a 1 s custom blend has ended before its time is replaced.
engine::Routine CameraControl::RestoreBlend(float duration) {
    co_await engine::EndOfFrame{};
    if (engine::CameraBrain* b = brain.Get()) b->defaultBlend.style = engine::CameraBlendStyle::EaseInOut;
    co_await engine::Seconds{duration};
    if (engine::CameraBrain* b = brain.Get()) b->defaultBlend.time = defaultTransitionDuration;
    cameraTransitionRoutine = {};
}

namespace {

void SetMowerMovement(bool status) {
    if (GameManager* game = GameManager::Instance.Get()) game->SetPlayerMovementStatus(status);
}

// 1.5 gives 1500; an infinite or NaN time counts as no wait instead of an undefined conversion.
int Milliseconds(float seconds) {
    return std::isfinite(seconds) ? static_cast<int>(std::lround(seconds * 1000.f)) : 0;
}

}  // namespace

engine::Task<> CameraControl::RunShowBuildingSequence(
    CameraState state, float bonusTimeShowingDestination, float transitionToDuration,
    std::function<engine::Task<>()> taskBeforeTransitioningBack) {
    engine::Ref<CameraControl> self(this);
    SetMowerMovement(false);
    SetCameraState(state, false, transitionToDuration);
    co_await engine::Delay(Milliseconds(transitionToDuration) + Milliseconds(bonusTimeShowingDestination));
    if (taskBeforeTransitioningBack) {
        // A failed task must not leave the view away and the mower held for good, so its end is
        // awaited without its error (which GCC 12 would not let a catch around the co_await see).
        engine::Task<> pending = taskBeforeTransitioningBack();
        engine::TaskCompletionSource<void> settled;
        pending.ContinueWith([settled]() mutable { settled.TrySetResult(); });
        co_await settled.GetTask();
        if (pending.IsFaulted() || pending.IsCanceled()) {
            std::string reason = "cancelled";
            try {
                pending.Result();
            } catch (const std::exception& error) {
                reason = error.what();
            }
            engine::Debug::LogError("Camera show: the task before returning failed: " + reason);
        }
    }
    // The controller went with its scene: there is no view to bring back, but the mower must
    // not stay held.
    if (self) SetCameraState(CameraState::InGame, false, kShowReturnSeconds);
    co_await engine::Delay(Milliseconds(kShowReturnSeconds));
    SetMowerMovement(true);
}

// Stops at the first matching entry even when its camera is empty; later entries for the state are
// not tried.
engine::VirtualCamera* CameraControl::GetCamera(CameraState state) const {
    for (auto& entry : allDetails)
        if (entry.associatedCameraState == state) return entry.camera.Get();
    return nullptr;
}

// Swaps the table entry only: neither camera is enabled or disabled until the next SetCameraState.
void CameraControl::SetCamera(CameraState state, engine::VirtualCamera* vc) {
    for (auto& entry : allDetails)
        if (entry.associatedCameraState == state) {
            entry.camera = vc;
            return;
        }
}

// Targets go to the cameras in the table now; one put in later by SetCamera gets none from here.
void CameraControl::AssignCamerasToPlayer(engine::Transform& playerTransform) {
    for (auto& entry : allDetails) {
        if (entry.associatedCameraState != CameraState::InGame &&
            entry.associatedCameraState != CameraState::InGameFar)
            continue;
        if (engine::VirtualCamera* vc = entry.camera.Get()) {
            vc->SetFollow(&playerTransform);
            vc->SetLookAt(&playerTransform);
        }
    }
    SetCameraState(CameraState::FullIsland, true);
}
