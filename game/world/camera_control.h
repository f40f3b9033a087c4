#pragma once
// Names the scene's virtual cameras by a camera state and switches between them: the cameras
// of the chosen state are enabled and every other one disabled, and the brain on the real
// camera blends or cuts to the live one. A cut or a custom blend time lasts for its own switch
// only: a restore routine puts the brain's default blend back afterwards.
//
// A show sequence swings the view to a place and back while the mower is held: its waits are
// in real milliseconds, so a paused game (a rewarded video) does not stretch the show, while
// the restore routine waits in game time.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/runtime_state.h"
#include "engine/core/task.h"
#include "engine/render/camera.h"
#include "engine/render/camera_brain.h"
#include "engine/render/virtual_camera.h"

class CameraControl : public engine::Component {
public:
    enum class CameraState {
        InGame = 0,
        InGameFar = 1,
        Upgrade = 2,
        WorldMap = 3,
        Rocket = 4,
        Farm = 5,
        Store = 6,
        FullIsland = 7,
        LeaveIsland = 8,
        Barn = 9,
        Robot = 10,
        ShowShop = 11,
        ShowBarn = 12,
        ShowFarm = 13,
        ShowRobot = 14,
        OpenCameraSlot = 15,
    };

    struct CameraDetails {
        CameraState associatedCameraState = CameraState::InGame;
        engine::Ref<engine::VirtualCamera> camera;  // may be empty
    };

    static engine::RuntimeField<engine::Ref<CameraControl>> Instance;

    // Authored: the state-to-camera table; several entries may name one state.
    std::vector<CameraDetails> allDetails;

    ~CameraControl() override;

    // The output camera of the brain, or the engine's main camera when there is none.
    static engine::Camera* Camera();
    engine::CameraBrain* Brain() const { return brain.Get(); }

    static constexpr float kShowReturnSeconds = 1.f;

    void SetCameraState(CameraState state, bool doCut = false, std::optional<float> transitionDuration = {});
    // Holds the mower, blends to the state in `transitionToDuration`, stays there
    // `bonusTimeShowingDestination` more, runs the task (when given) and awaits it, blends back
    // to InGame in 1 s and frees the mower once that blend is over.
    engine::Task<> RunShowBuildingSequence(CameraState state, float bonusTimeShowingDestination,
                                           float transitionToDuration,
                                           std::function<engine::Task<>()> taskBeforeTransitioningBack = {});
    // The camera of the first entry for the state, or null.
    engine::VirtualCamera* GetCamera(CameraState state) const;
    // Replaces the camera of the first entry for the state; nothing when there is none.
    void SetCamera(CameraState state, engine::VirtualCamera* camera);
    // The near and far in-game cameras follow and look at the mower's focus point; then a cut
    // to the whole island.
    void AssignCamerasToPlayer(engine::Transform& playerTransform);

    static std::string StateName(CameraState state);
    float DefaultTransitionDuration() const { return defaultTransitionDuration; }
    bool IsRestoringBlend() const { return cameraTransitionRoutine.IsRunning(); }

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Routine RestoreBlend(float duration);

    static engine::RuntimeField<engine::Ref<engine::Camera>> camera;
    engine::Ref<engine::CameraBrain> brain;
    float defaultTransitionDuration = 2.f;
    engine::RoutineHandle cameraTransitionRoutine;
};
