/*
 * Boots the game in two stages. Initialize, a coroutine started by Awake, prepares the process and
 * starts the game scene's load; Update then turns the remaining wait, the extra operations and
 * that load into one progress value. HasExisted is static and outlasts the loader, so after
 * RestartLevel the new loader skips the wait and the one-time objects.
 */
#include "game/world/scene_load_manager.h"

#include <algorithm>

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/core/localization.h"
#include "engine/core/runtime.h"
#include "engine/core/singleton.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "framework/privacy/i_consent_service.h"
#include "game/progression/ad_manager.h"
#include "game/progression/world_game_settings_handler.h"
#include "sdk/firebase_remote_config.h"
#include "sdk/tq_sdk.h"

engine::RuntimeField<engine::Ref<SceneLoadManager>> SceneLoadManager::Instance;
engine::RuntimeField<bool> SceneLoadManager::HasExisted = false;

SceneLoadManager::~SceneLoadManager() = default;

void SceneLoadManager::Awake() {
    // A loader refused here never starts Initialize, so its HasInitialized stays false and its
    // Update returns at once.
    if (!engine::RegisterSingleton(Instance, this)) return;
    StartCoroutine(Initialize());
}

void SceneLoadManager::OnDestroy() {
    loadCompletion.Reset();
    engine::ReleaseSingleton(Instance, this);
}

engine::Routine SceneLoadManager::Initialize() {
    // HasExisted is read here before the block below sets it; in the other order every run would
    // lose its wait.
    if (engine::Application::InternetReachability() == engine::NetworkReachability::NotReachable ||
        HasExisted || !engine::Application::IsMobilePlatform())
        remoteConfigWaitLeft = 0.f;
    co_await engine::LocalizationSettings::InitializationOperation();
    if (!HasExisted) {
        for (const std::string& name : singleLoadSceneObjects) engine::Templates::Instantiate(name);
        HasExisted = true;
    }
    WorldGameSettingsHandler::Initialize();
    LoadEnvironment(kGameScene);
    HasInitialized = true;
}

void SceneLoadManager::LoadEnvironment(const std::string& sceneName) {
    if (!currentEnvironmentScene.empty()) engine::Scenes().UnloadSceneAsync(currentEnvironmentScene);
    currentLoad = engine::Scenes().LoadSceneAsync(sceneName, engine::LoadSceneMode::Additive);
    currentEnvironmentScene = sceneName;
    engine::Ref<SceneLoadManager> self(this);
    loadCompletion = currentLoad->Completed.Subscribe([self, sceneName](engine::AsyncOperation& op) {
        if (op.Failed()) {
            engine::Debug::LogError("The scene '" + sceneName + "' could not be loaded: " + op.Error());
            return;
        }
        // Done on completion, since a scene can be made active only once it is loaded.
        if (engine::Scene* scene = engine::Scenes().GetSceneByName(sceneName))
            engine::Scenes().SetActiveScene(scene);
        engine::Debug::Log("Environment Loaded!");
    });
}

bool SceneLoadManager::PrivacyPolicyGranted() {
    using namespace Veldane::Privacy;
    if (!Quorvel::HyperCasual::TQSDK::Instance()) return false;
    auto consent = Quorvel::HyperCasual::TQSDK::ConsentService();
    return consent && consent->GetConsentStatus(ConsentType::PrivacyPolicy) == ConsentStatus::Granted;
}

void SceneLoadManager::Update() {
    if (!currentLoad || !HasInitialized) return;
    remoteConfigWaitLeft -= engine::Time::DeltaTime();
    ADManager* ads = ADManager::Instance.Get();
    if (Quorvel::HyperCasual::FirebaseRemoteConfig::FirebaseConfigInitialized() && ads &&
        ads->HasReceivedCallback)
        remoteConfigWaitLeft = 0.f;
    // Without consent the progress stands still, but the countdown above keeps running, so the
    // wait may already be over when consent comes.
    if (!PrivacyPolicyGranted() || currentTotalLoadProgress >= 1.f) return;

    // Example with one extra operation: the total is 4 + 1 + 1 = 6. With 1 s left, that operation
    // at 0.5 and the scene at 0.6, done is 3 + 0.5 + 0.6 = 4.1, a progress of about 0.68. An empty
    // handle counts as finished.
    const float total = kRemoteConfigWait + static_cast<float>(additionalOperationHandles.size()) + 1.f;
    float done = kRemoteConfigWait - std::max(remoteConfigWaitLeft, 0.f);
    for (const auto& op : additionalOperationHandles) done += op ? op->Progress() : 1.f;
    done += currentLoad->Progress();
    currentTotalLoadProgress = done / total;
}

void SceneLoadManager::FinishLoading() {
    OnFinishedLoading.Invoke();
    engine::Scenes().UnloadSceneAsync(0);
}

void SceneLoadManager::RestartLevel() {
    StartCoroutine(Restart());
}

engine::Routine SceneLoadManager::Restart() {
    // Waits for the environment to be gone before the boot scene replaces whatever is still
    // loaded.
    if (!currentEnvironmentScene.empty()) co_await engine::Scenes().UnloadSceneAsync(currentEnvironmentScene);
    currentEnvironmentScene.clear();
    engine::Scenes().LoadSceneAsync(0, engine::LoadSceneMode::Single);
}
