#include "game/screens/screen_parts.h"

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace screen_parts {

engine::ui::RectTransform& Place(engine::GameObject& object, engine::Vector2 anchorMin,
                                 engine::Vector2 anchorMax, engine::Vector2 size, engine::Vector2 position) {
    auto& rect = engine::ui::RectTransform::Of(object);
    rect.SetAnchors(anchorMin, anchorMax);
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
    return rect;
}

}  // namespace screen_parts
