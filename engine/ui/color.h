#pragma once
// The HTML colour texts that rich text and content use.
#include <optional>
#include <string_view>

#include "engine/core/color.h"

namespace engine::ui {

using engine::Color;
using engine::ColorFromBytes;
namespace Colors = engine::Colors;

// "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" (hex, either case) or a colour name of rich text
// (aqua, black, blue, brown, cyan, darkblue, fuchsia, green, grey, lightblue, lime, magenta,
// maroon, navy, olive, orange, purple, red, silver, teal, white, yellow; either case).
std::optional<Color> ParseHtmlColor(std::string_view text);

}  // namespace engine::ui
