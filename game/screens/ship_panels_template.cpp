#include "game/screens/ship_panels_template.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/core/color.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/localize_string_event.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/screens/in_game_canvas.h"

namespace game {
namespace {

using engine::ColorFromBytes;
using engine::GameObject;

constexpr const char* kTexts = "InGame";

GameObject* Child(GameObject& parent, const std::string& name) {
    GameObject* child = GameObject::Create(name, parent.scene());
    child->transform().SetParent(&parent.transform(), false);
    return child;
}

engine::ui::RectTransform& Place(GameObject& object, engine::Vector2 anchorMin, engine::Vector2 anchorMax,
                                 engine::Vector2 size, engine::Vector2 position = {0.f, 0.f}) {
    auto& rect = engine::ui::RectTransform::Of(object);
    rect.SetAnchors(anchorMin, anchorMax);
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
    return rect;
}

engine::ui::Text* AddText(GameObject& parent, const std::string& name, const char* key, int size) {
    GameObject* object = Child(parent, name);
    Place(*object, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f});
    auto* text = object->AddComponent<engine::ui::Text>();
    text->SetFontSize(size);
    text->SetAlignment(engine::ui::TextAnchor::MiddleCenter);
    text->SetRaycastTarget(false);
    if (key) object->AddComponent<engine::ui::LocalizeStringEvent>()->SetStringReference(kTexts, key);
    return text;
}

// The panel's body: the child its animator shows while "Active".
GameObject* Body(engine::Animator* panel) {
    if (!panel) return nullptr;
    for (engine::Transform* child : panel->gameObject().transform().Children())
        if (child->gameObject().GetName() == "Body") return &child->gameObject();
    return nullptr;
}

// The exit button in the body's top right corner.
void AddExit(engine::Animator* panel, InGameCanvas& screen, void (*handler)(InGameCanvas&)) {
    GameObject* body = Body(panel);
    if (!body) return;
    GameObject* exit = Child(*body, "ExitButton");
    Place(*exit, {0.88f, 0.9f}, {0.88f, 0.9f}, {180.f, 100.f});
    exit->AddComponent<engine::ui::Image>()->SetColor(ColorFromBytes(210, 60, 50));
    AddText(*exit, "Label", "Exit", 40);
    engine::Ref<InGameCanvas> target(&screen);
    exit->AddComponent<engine::ui::Button>()->onClick.Add([target, handler] {
        if (InGameCanvas* s = target.Get()) handler(*s);
    });
}

}  // namespace

void BuildShipPanels(InGameCanvas& screen) {
    AddExit(screen.upgradeAnimator.Get(), screen, [](InGameCanvas& s) { s.OnUpgradeExitButtonPressed(); });
    AddExit(screen.robotAnimator.Get(), screen, [](InGameCanvas& s) { s.OnRobotExitButtonPressed(); });
    AddExit(screen.barnAnimator.Get(), screen, [](InGameCanvas& s) { s.OnBarnExitButtonPressed(); });
    AddExit(screen.farmAnimator.Get(), screen, [](InGameCanvas& s) { s.OnFarmExitButtonPressed(); });
    AddExit(screen.storeAnimator.Get(), screen, [](InGameCanvas& s) { s.OnStoreExitButtonPressed(); });
}

}  // namespace game
