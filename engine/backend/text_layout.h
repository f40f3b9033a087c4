#pragma once
// Lays a label's styled runs out in its rectangle as a player reads them: words wrap at the
// rectangle's width (unless the label overflows horizontally; a word wider than the line goes
// on a line of its own), lines stack by their tallest run's line height times the line
// spacing, the block sits where the label's anchor says, and with vertical truncation the
// lines that do not fit the height whole are dropped. Line breaks in the text always break.
//
// Measuring belongs to the font, behind TextMetrics, so the layout runs (and is tested)
// without a GPU. Sizes are in screen pixels; positions are screen pixels with y up, each piece
// placed by the top of its glyph box.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/rect.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/text_anchor.h"

namespace engine::backend {

class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    virtual float Width(std::string_view text, const ui::TextStyle& style, float pixelSize) const = 0;
    // Above and below the baseline, both positive.
    virtual float Ascent(const ui::TextStyle& style, float pixelSize) const = 0;
    virtual float Descent(const ui::TextStyle& style, float pixelSize) const = 0;
};

struct PlacedText {
    std::string text;
    ui::TextStyle style;
    float pixelSize = 0.f;
    Vector2 topLeft{0.f};  // y up: the top edge of the glyph box
    float width = 0.f;
    float baseline = 0.f;  // y of the baseline
};

struct TextLayoutOptions {
    ui::TextAnchor alignment = ui::TextAnchor::UpperLeft;
    bool wrap = true;
    bool truncate = true;
    float lineSpacing = 1.f;
    float scale = 1.f;  // screen pixels per unit of the runs' sizes
};

std::vector<PlacedText> LayoutText(const std::vector<ui::TextRun>& runs, const ui::Rect& rect,
                                   const TextLayoutOptions& options, const TextMetrics& metrics);

}  // namespace engine::backend
