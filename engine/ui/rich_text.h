#pragma once
// Rich-text markup of labels: <color=#RRGGBB>, <color=#RRGGBBAA>, <color=name> (also "#RGB",
// "#RGBA" and quoted values) closed by </color>; <b>, <i> and <size=N> (N 1..1000) closed by
// </b>, </i>, </size>. Tags nest; tag names and colour names may be in either case.
//
// The text is never refused: a tag that is malformed, unknown, unclosed, closed out of order or
// nested deeper than kMaxDepth is shown as the plain text it is. Parse gives runs of text that
// share a style (adjacent runs always differ), in order; the drawer draws them one after the
// other and tests read them.
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/color.h"

namespace engine::ui {

struct TextStyle {
    Color color = Colors::white;
    int size = 14;
    bool bold = false;
    bool italic = false;
    bool operator==(const TextStyle&) const = default;
};

struct TextRun {
    std::string text;
    TextStyle style;
    bool operator==(const TextRun&) const = default;
};

class RichText {
public:
    static constexpr int kMaxDepth = 32;
    static constexpr int kMaxSize = 1000;

    static std::vector<TextRun> Parse(std::string_view text, const TextStyle& base = {});
    // The text a reader sees: the runs' texts joined.
    static std::string StripTags(std::string_view text);
};

}  // namespace engine::ui
