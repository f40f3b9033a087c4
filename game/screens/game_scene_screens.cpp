/*
 * Builds the load screen, the screen registry and the top bar in code, creating objects, adding
 * components and wiring them to each other. BuildScreens keeps the registry it made in a reference
 * that BuildTopBar reads later, so the top bar appears only when the registry was built first and
 * still exists. RegisterGameScenes passes one shared builder to the world's scene registration,
 * which lets that reference live on between the separate build calls.
 */
#include "game/screens/game_scene_screens.h"

#include <memory>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/color.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scrollbar.h"
#include "game/screens/in_game_screen_template.h"
#include "game/screens/load_screen_control.h"
#include "game/screens/screen_parts.h"
#include "game/screens/top_bar_template.h"
#include "game/screens/transition_ui_element.h"
#include "game/screens/ui_canvas_manager.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Vector3;

using screen_parts::Child;

// The full-screen transition: the screen is covered half-way through, when the event fires.
std::shared_ptr<const engine::RuntimeAnimatorController> TransitionController() {
    // Built on the first call and shared by later ones. The trigger leads from Hidden to Cover,
    // and Cover falls back to Hidden by itself at its end, so one trigger gives one full pass.
    static auto controller = [] {
        auto c = std::make_shared<engine::RuntimeAnimatorController>("Transition");
        c->AddParameter("Transition", engine::AnimatorControllerParameterType::Trigger);
        c->AddState("Hidden", 1.f, true);
        c->AddState("Cover", 1.f).AddEvent(0.5f, "OnTransitionCompleted");
        c->AddTransition("Hidden", "Cover").When("Transition", engine::AnimatorConditionMode::If);
        c->AddTransition("Cover", "Hidden").ExitTime(1.f);
        return c;
    }();
    return controller;
}

// Anchors on the parent's opposite corners with no extra size make the object as large as its
// parent, and it follows when the parent is resized.
engine::ui::RectTransform& Stretch(GameObject& object) {
    auto& rect = engine::ui::RectTransform::Of(object);
    rect.SetAnchors({0.f, 0.f}, {1.f, 1.f});
    rect.SetSizeDelta({0.f, 0.f});
    return rect;
}

}  // namespace

void GameSceneScreens::BuildLoadScreen(engine::Scene& scene) {
    GameObject* root = GameObject::Create("LoadScreen", &scene);
    auto* canvas = root->AddComponent<engine::ui::Canvas>();
    // Above the transition canvas's 90, so the load screen is drawn on top if both are present.
    canvas->SetSortingOrder(100);
    root->AddComponent<engine::ui::CanvasScaler>();
    Stretch(*root);

    GameObject* background = Child(*root, "Background");
    Stretch(*background);
    background->AddComponent<engine::ui::Image>()->SetColor(engine::ColorFromBytes(120, 190, 90));

    GameObject* bar = Child(*root, "LoadBar");
    auto& barRect = engine::ui::RectTransform::Of(*bar);
    // The anchors span 10% to 90% of the width at a single height, so the size delta adds nothing
    // to the width but gives the whole height: under a parent 1000 wide the bar is 800 by 60.
    barRect.SetAnchors({0.1f, 0.1f}, {0.9f, 0.1f});
    barRect.SetSizeDelta({0.f, 60.f});
    bar->AddComponent<engine::ui::Image>()->SetColor(engine::ColorFromBytes(60, 120, 40));

    // The uncut grass over the bar shrinks from the right as the load proceeds.
    GameObject* fill = Child(*bar, "GrassFill");
    Stretch(*fill);
    auto* fillImage = fill->AddComponent<engine::ui::Image>();
    fillImage->SetColor(engine::ColorFromBytes(40, 160, 60));
    fillImage->SetType(engine::ui::Image::Type::Filled);
    fillImage->SetFillMethod(engine::ui::Image::FillMethod::Horizontal);
    // The filled part stays fixed to the right edge, so an amount of 0.25 draws only the rightmost
    // quarter.
    fillImage->SetFillOrigin(engine::ui::Image::Right);

    // The mower's marker rides the scroll bar's handle along the bar.
    GameObject* track = Child(*bar, "Scrollbar");
    Stretch(*track);
    GameObject* handle = Child(*track, "Handle");
    Stretch(*handle);
    handle->AddComponent<engine::ui::Image>()->SetColor(engine::ColorFromBytes(230, 60, 40));
    auto* scrollbar = track->AddComponent<engine::ui::Scrollbar>();
    // The scroll bar moves this rectangle itself, so the handle has to exist before it is
    // assigned. Its size of 0.08 is a share of the track's length.
    scrollbar->SetHandleRect(&engine::ui::RectTransform::Of(*handle));
    scrollbar->SetSize(0.08f);

    auto* control = root->AddComponent<LoadScreenControl>();
    control->grassFillImage = fillImage;
    control->scrollBar = scrollbar;
}

void GameSceneScreens::BuildScreens(engine::Scene& scene) {
    GameObject* root = GameObject::Create("UICanvasManager", &scene);
    auto* screens = root->AddComponent<UICanvasManager>();
    // Kept for BuildTopBar, which runs as a separate step.
    registry = screens;

    GameObject* transitionObject = Child(*root, "TransitionCanvas");
    transitionObject->AddComponent<engine::ui::Canvas>()->SetSortingOrder(90);
    Stretch(*transitionObject);
    auto* transition = transitionObject->AddComponent<TransitionUIElement>();
    transition->anim = transitionObject->AddComponent<engine::Animator>(TransitionController());
    screens->transitionCanvas = transition;
    BuildInGameScreen(scene, *screens);
}

void GameSceneScreens::BuildTopBar(engine::Scene& scene, ResourceManager& pools) {
    // Without a living registry nothing is built and no error is raised.
    if (UICanvasManager* screens = registry.Get()) BuildTopBarCanvas(scene, *screens, pools);
}

void RegisterGameScenes(engine::SceneManager& scenes) {
    RegisterWorldScenes(scenes, std::make_shared<GameSceneScreens>());
}

}  // namespace game
