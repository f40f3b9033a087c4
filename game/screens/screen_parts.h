// Pieces every code-built screen needs: a named child under its parent, a rectangle placed by
// its anchors, size and position, and a label from a string table.
#pragma once

#include <string>

#include "engine/core/math.h"
#include "game/world/scene_parts.h"

namespace engine {
class GameObject;
namespace ui {
class RectTransform;
class Text;
}  // namespace ui
}  // namespace engine

namespace screen_parts {

using scene_parts::Child;

engine::ui::RectTransform& Place(engine::GameObject& object, engine::Vector2 anchorMin,
                                 engine::Vector2 anchorMax, engine::Vector2 size,
                                 engine::Vector2 position = {0.f, 0.f});

// A centred label that takes no taps, showing text `key` of string table `table` (no key: the
// text is set by code), stretched between its anchors.
engine::ui::Text* AddTableText(engine::GameObject& parent, const std::string& name, const char* table,
                               const char* key, int size, engine::Vector2 anchorMin = {0.f, 0.f},
                               engine::Vector2 anchorMax = {1.f, 1.f});

}  // namespace screen_parts
