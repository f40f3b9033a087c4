#pragma once
// The boot loader of the boot scene (build index 0). It creates the process-wide objects once,
// applies the saved sound switches, loads the game scene "scene" additively, and folds three
// conditions into one load progress from 0 to 1: a short wait for remote configuration (4 s,
// none when offline, off a phone, or on a second run in the process), the privacy-policy
// consent, and the scene load. The load screen shows that progress; when its bar is full the
// loader raises OnFinishedLoading and unloads the boot scene, after which `Instance` is empty,
// which the rest of the game takes as the sign that it has started.
//
// The game scene wakes as soon as it has loaded: the wait and the consent hold back only the
// bar, OnFinishedLoading and the boot scene's unloading.
#include <string>
#include <vector>

#include "engine/core/async_operation.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/runtime_state.h"

class SceneLoadManager : public engine::Component {
public:
    static constexpr float kRemoteConfigWait = 4.f;  // seconds, and its weight in the progress
    static constexpr const char* kGameScene = "scene";

    static engine::RuntimeField<engine::Ref<SceneLoadManager>> Instance;
    // The loader has run before in this process.
    static engine::RuntimeField<bool> HasExisted;

    // Authored: object templates made once per process (the process-wide managers).
    std::vector<std::string> singleLoadSceneObjects;
    // Further operations counted into the progress, one unit each.
    std::vector<engine::AsyncOperationPtr> additionalOperationHandles;

    // The game scene's load has been started; nothing happens per frame before it.
    bool HasInitialized = false;
    float currentTotalLoadProgress = 0.f;
    engine::Event<> OnFinishedLoading;

    ~SceneLoadManager() override;
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // Raises OnFinishedLoading, then unloads the boot scene.
    void FinishLoading();
    void LoadEnvironment(const std::string& sceneName);
    // Reloads the whole game from the boot scene (for an interface button).
    void RestartLevel();

    float RemoteConfigWaitLeft() const { return remoteConfigWaitLeft; }
    const std::string& CurrentEnvironmentScene() const { return currentEnvironmentScene; }
    const engine::AsyncOperationPtr& CurrentLoad() const { return currentLoad; }

private:
    engine::Routine Initialize();
    engine::Routine Restart();
    static bool PrivacyPolicyGranted();

    engine::AsyncOperationPtr currentLoad;
    std::string currentEnvironmentScene;
    float remoteConfigWaitLeft = kRemoteConfigWait;
    engine::Subscription loadCompletion;
};
