/*
 * Eases a loading bar towards the loader's progress and hands the screen over to the game scene.
 * Update moves the shown value and calls FinishLoading when it reaches 1. The loader's
 * OnFinishedLoading event, subscribed in Start, runs MoveToMainScene, which starts the coroutine
 * that ends the screen.
 */
#include "game/screens/load_screen_control.h"

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "game/world/game_manager.h"
#include "game/world/instanced_indirect_grass_renderer.h"
#include "game/world/scene_load_manager.h"

LoadScreenControl::~LoadScreenControl() = default;

void LoadScreenControl::Start() {
    currentDisplayProgress = 0.f;
    targetDisplayProgress = 0.f;
    SetBar(0.f);
    if (SceneLoadManager* loader = SceneLoadManager::Instance.Get())
        finishedLoading = loader->OnFinishedLoading.Subscribe([this] { MoveToMainScene(); });
}

void LoadScreenControl::OnDestroy() {
    finishedLoading.Reset();
}

void LoadScreenControl::Update() {
    SceneLoadManager* loader = SceneLoadManager::Instance.Get();
    if (!loader || !loader->HasInitialized) return;
    targetDisplayProgress = loader->currentTotalLoadProgress;
    // Once the bar has caught up nothing is redrawn, and with the target resting at 1
    // FinishLoading is called only on the frame that arrives there.
    if (currentDisplayProgress == targetDisplayProgress) return;
    currentDisplayProgress = engine::Mathf::MoveTowards(currentDisplayProgress, targetDisplayProgress,
                                                        kDisplaySpeed * engine::Time::DeltaTime());
    SetBar(currentDisplayProgress);
    if (currentDisplayProgress >= 1.f) loader->FinishLoading();
}

void LoadScreenControl::SetBar(float position) {
    // The image fills opposite to the scrollbar: at position 0.25 it is 0.75 filled while the bar
    // stands at 0.25.
    if (engine::ui::Image* fill = grassFillImage.Get()) fill->SetFillAmount(1.f - position);
    if (engine::ui::Scrollbar* bar = scrollBar.Get()) bar->SetValue(position);
}

void LoadScreenControl::MoveToMainScene() {
    // Dropped first, so a repeated event can't move the screen again or start a second coroutine.
    finishedLoading.Reset();
    GameManager* game = GameManager::Instance.Get();
    if (!game) {
        engine::Debug::LogError("The load screen has no game scene to move into", this);
        return;
    }
    engine::Scenes().MoveGameObjectToScene(&transform().Root().gameObject(), game->gameObject().scene());
    StartCoroutine(DestroyOnceGrassCanBeDrawn());
}

engine::Routine LoadScreenControl::DestroyOnceGrassCanBeDrawn() {
    co_await engine::Until{[] { return static_cast<bool>(InstancedIndirectGrassRenderer::Instance); }};
    engine::Debug::Log("Load Screen Destroyed");
    engine::Destroy(&transform().Root().gameObject());
}
