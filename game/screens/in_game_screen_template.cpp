#include "game/screens/in_game_screen_template.h"

#include <initializer_list>
#include <memory>
#include <optional>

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
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/screens/chop_indicator_bar.h"
#include "game/screens/in_game_canvas.h"
#include "game/screens/in_game_progression_bar.h"
#include "game/screens/movement_indicator.h"
#include "game/screens/pointing_arrow.h"
#include "game/screens/ui_canvas_manager.h"

namespace game {
namespace {

using engine::ColorFromBytes;
using engine::GameObject;

GameObject* Child(GameObject& parent, const char* name,
                  const engine::Vector3& localPosition = engine::Vec3::zero) {
    GameObject* child = GameObject::Create(name, parent.scene());
    child->transform().SetParent(&parent.transform(), false);
    child->transform().SetLocalPosition(localPosition);
    return child;
}

std::shared_ptr<const engine::RuntimeAnimatorController> WidgetController(
    const char* name, std::initializer_list<const char*> bools) {
    auto c = std::make_shared<engine::RuntimeAnimatorController>(name);
    for (const char* parameter : bools)
        c->AddParameter(parameter, engine::AnimatorControllerParameterType::Bool);
    c->AddState("Idle", 1.f, true);
    return c;
}

engine::ui::RectTransform& Place(GameObject& object, engine::Vector2 anchorMin, engine::Vector2 anchorMax,
                                 engine::Vector2 size, engine::Vector2 position = {0.f, 0.f}) {
    auto& rect = engine::ui::RectTransform::Of(object);
    rect.SetAnchors(anchorMin, anchorMax);
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
    return rect;
}

engine::ui::Slider* AddBarSlider(GameObject& bar, const char* name, const engine::Color& color,
                                 engine::ui::Image*& fillImage) {
    GameObject* object = Child(bar, name);
    Place(*object, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    GameObject* fill = Child(*object, "Fill");
    auto& fillRect = Place(*fill, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    fillImage = fill->AddComponent<engine::ui::Image>();
    fillImage->SetColor(color);
    auto* slider = object->AddComponent<engine::ui::Slider>();
    slider->SetFillRect(&fillRect);
    return slider;
}

}  // namespace

void BuildInGameScreen(engine::Scene& scene, UICanvasManager& screens) {
    GameObject* root = GameObject::Create("InGameCanvas", &scene);
    root->AddComponent<engine::ui::Canvas>()->SetSortingOrder(10);
    root->AddComponent<engine::ui::CanvasScaler>();
    Place(*root, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    auto* screen = root->AddComponent<InGameCanvas>();

    // The capacity bar, top left under the level bar.
    GameObject* barObject = Child(*root, "ChopIndicatorBar");
    Place(*barObject, {0.05f, 0.86f}, {0.45f, 0.86f}, {0.f, 36.f});
    barObject->AddComponent<engine::ui::Image>()->SetColor(ColorFromBytes(30, 30, 30, 160));
    auto* bar = barObject->AddComponent<ChopIndicatorBar>();
    engine::ui::Image* fill = nullptr;
    // Drawn in order: the overlapping sliders show second premium, premium, then basic on top.
    bar->sliderBarPremium2 = AddBarSlider(*barObject, "SecondPremium", ColorFromBytes(250, 210, 60), fill);
    bar->sliderBarPremium2Image = fill;
    bar->sliderBarPremium = AddBarSlider(*barObject, "Premium", ColorFromBytes(90, 170, 250), fill);
    bar->sliderBarPremiumImage = fill;
    bar->sliderBarNormal = AddBarSlider(*barObject, "Normal", ColorFromBytes(110, 200, 70), fill);
    bar->sliderBarNormalImage = fill;
    // The handle rides the end of everything carried.
    GameObject* handle = Child(bar->sliderBarPremium2->gameObject(), "Handle");
    Place(*handle, {1.f, 0.5f}, {1.f, 0.5f}, {44.f, 44.f});
    bar->sliderBarHandle = handle->AddComponent<engine::ui::Image>();
    bar->sliderBarPremium2->SetHandleRect(&engine::ui::RectTransform::Of(*handle));
    GameObject* label = Child(*barObject, "Count");
    Place(*label, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    auto* text = label->AddComponent<engine::ui::Text>();
    text->SetFontSize(24);
    bar->capacityIndicatorText = text;
    GameObject* infinite = Child(*barObject, "Infinite");
    Place(*infinite, {0.5f, 0.5f}, {0.5f, 0.5f}, {48.f, 30.f});
    infinite->AddComponent<engine::ui::Image>()->SetColor(ColorFromBytes(250, 210, 60));
    infinite->SetActive(false);
    bar->infiniteParent = infinite;
    bar->anim = barObject->AddComponent<engine::Animator>(WidgetController("CapacityBar", {"FullActive"}));
    bar->SetBar(0.f, 0.f, 0.f, 0, 0);
    screen->chopIndicatorBar = bar;

    // The knob: shown where a drag begins.
    GameObject* knobBase = Child(*root, "MovementIndicator");
    Place(*knobBase, {0.f, 0.f}, {0.f, 0.f}, {160.f, 160.f});
    auto* ring = knobBase->AddComponent<engine::ui::Image>();
    ring->SetColor(ColorFromBytes(255, 255, 255, 70));
    GameObject* knob = Child(*knobBase, "Knob");
    Place(*knob, {0.5f, 0.5f}, {0.5f, 0.5f}, {70.f, 70.f});
    auto* knobImage = knob->AddComponent<engine::ui::Image>();
    knobImage->SetColor(ColorFromBytes(255, 255, 255, 190));
    auto* indicator = knobBase->AddComponent<MovementIndicator>();
    indicator->knobTransform = knob;
    indicator->images = {ring, knobImage};
    indicator->maxDistance = 60.f;
    indicator->UpdateKnob(engine::Vec3::zero, 0.f, false, std::nullopt);
    screen->movementIndicator = indicator;
    // Lay the moving widgets out once now: a rectangle keeps later moves of its transform only
    // after its first layout, and a hidden widget is not laid out by the drawing.
    for (GameObject* moving : {knobBase, knob}) engine::ui::RectTransform::Of(*moving).GetWorldRect();

    // The arrow toward the current target; hidden without one.
    GameObject* arrowObject = Child(*root, "PointingArrow");
    Place(*arrowObject, {0.5f, 0.5f}, {0.5f, 0.5f}, {60.f, 60.f});
    GameObject* arrowLook = Child(*arrowObject, "Arrow");
    Place(*arrowLook, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    arrowLook->AddComponent<engine::ui::Image>()->SetColor(ColorFromBytes(255, 230, 60));
    auto* arrow = arrowObject->AddComponent<PointingArrow>();
    arrow->anim =
        arrowObject->AddComponent<engine::Animator>(WidgetController("Arrow", {"Active", "Warning"}));
    arrow->visual = arrowLook;
    arrow->SetTarget(nullptr);
    engine::ui::RectTransform::Of(*arrowObject).GetWorldRect();
    screen->pointingArrow = arrow;

    // The level bar across the top, with its three stars at their marks.
    GameObject* levelBar = Child(*root, "InGameProgressionBar");
    Place(*levelBar, {0.1f, 0.93f}, {0.9f, 0.93f}, {0.f, 40.f});
    auto* levelBackground = levelBar->AddComponent<engine::ui::Image>();
    levelBackground->SetColor(ColorFromBytes(30, 30, 30, 160));
    engine::ui::Image* levelFill = nullptr;
    auto* progression = levelBar->AddComponent<InGameProgressionBar>();
    progression->topFillBarSlider = AddBarSlider(*levelBar, "Fill", ColorFromBytes(110, 200, 70), levelFill);
    progression->gameProgressionBarParent = levelBar;
    progression->barBackground = levelBackground;
    for (float mark : InGameProgressionBar::AllStarValues) {
        GameObject* star = Child(*levelBar, "Star");
        Place(*star, {mark, 0.5f}, {mark, 0.5f}, {48.f, 48.f});
        star->AddComponent<engine::ui::Image>()->SetColor(ColorFromBytes(255, 215, 70));
        progression->allStarAnimators.emplace_back(
            star->AddComponent<engine::Animator>(WidgetController("Star", {"Active"})));
    }
    screen->inGameProgressionBar = progression;

    screens.allCanvases.emplace_back(screen);
}

}  // namespace game
