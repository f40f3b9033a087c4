// Pieces every code-built screen needs: a named child under its parent, and a rectangle placed
// by its anchors, size and position.
#pragma once

#include "engine/core/math.h"
#include "game/world/scene_parts.h"

namespace engine {
class GameObject;
namespace ui {
class RectTransform;
}
}  // namespace engine

namespace screen_parts {

using scene_parts::Child;

engine::ui::RectTransform& Place(engine::GameObject& object, engine::Vector2 anchorMin,
                                 engine::Vector2 anchorMax, engine::Vector2 size,
                                 engine::Vector2 position = {0.f, 0.f});

}  // namespace screen_parts
