/*
 * Creates named children under a parent and lays them out by anchors; the label helper builds on
 * the same placement.
 */
#include "game/screens/screen_parts.h"

#include "engine/core/game_object.h"
#include "engine/ui/localize_string_event.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace screen_parts {

// With both anchors at one point, `size` is the rectangle's own size. With the anchors apart it is
// added to the stretch between them, so {0, 0} fills exactly that area.
engine::ui::RectTransform& Place(engine::GameObject& object, engine::Vector2 anchorMin,
                                 engine::Vector2 anchorMax, engine::Vector2 size, engine::Vector2 position) {
    auto& rect = engine::ui::RectTransform::Of(object);
    rect.SetAnchors(anchorMin, anchorMax);
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
    return rect;
}

engine::ui::Text* AddTableText(engine::GameObject& parent, const std::string& name, const char* table,
                               const char* key, int size, engine::Vector2 anchorMin,
                               engine::Vector2 anchorMax) {
    engine::GameObject* object = Child(parent, name);
    Place(*object, anchorMin, anchorMax, {0.f, 0.f});
    auto* text = object->AddComponent<engine::ui::Text>();
    text->SetFontSize(size);
    text->SetAlignment(engine::ui::TextAnchor::MiddleCenter);
    text->SetRaycastTarget(false);
    // With a null key `table` goes unused and no localizing component is added, so the label holds
    // only what code sets.
    if (key) object->AddComponent<engine::ui::LocalizeStringEvent>()->SetStringReference(table, key);
    return text;
}

}  // namespace screen_parts
