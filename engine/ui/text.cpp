/*
 * Checks a label's font size and turns its text into styled runs, which VisibleText joins.
 */
#include "engine/ui/text.h"

#include <string>

#include "engine/core/debug.h"

namespace engine::ui {

void Text::SetFontSize(int value) {
    // A size outside the range is logged and the old one stays.
    if (value < 1 || value > RichText::kMaxSize) {
        Debug::LogError("Text: font size " + std::to_string(value) + " is out of range", this);
        return;
    }
    fontSize = value;
}

std::vector<TextRun> Text::Runs() const {
    TextStyle base;
    base.color = GetColor();
    base.size = fontSize;
    base.bold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic;
    base.italic = fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldAndItalic;
    if (richText) return RichText::Parse(text, base);
    // An empty plain label gives no runs rather than one empty run.
    if (text.empty()) return {};
    return {{text, base}};
}

std::string Text::VisibleText() const {
    std::string out;
    for (auto& run : Runs()) out += run.text;
    return out;
}

}  // namespace engine::ui
