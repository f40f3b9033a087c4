#include "engine/backend/text_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine::backend {
namespace {

using ui::Rect;
using ui::TextAnchor;
using ui::TextRun;
using ui::TextStyle;

// A monospace font: every byte is half the size wide (bold a quarter more); 0.8 of the size
// above the baseline, 0.2 below, so a line is exactly the size tall.
class Monospace : public TextMetrics {
public:
    float Width(std::string_view text, const TextStyle& style, float px) const override {
        return static_cast<float>(text.size()) * px * (style.bold ? 0.625f : 0.5f);
    }
    float Ascent(const TextStyle&, float px) const override { return px * 0.8f; }
    float Descent(const TextStyle&, float px) const override { return px * 0.2f; }
};

std::vector<TextRun> Plain(const std::string& text, int size = 10) {
    return {TextRun{text, TextStyle{Colors::white, size}}};
}

std::vector<std::string> Texts(const std::vector<PlacedText>& placed) {
    std::vector<std::string> out;
    for (const PlacedText& p : placed) out.push_back(p.text);
    return out;
}

const Monospace kFont;

TEST(TextLayoutTest, WrapsAtSpacesAndKeepsOverlongWordsWhole) {
    // 5 px a character: "one two" is 35, "three" 25; the width is 40.
    auto placed = LayoutText(Plain("one two three fourteenchars"), Rect(0.f, 0.f, 40.f, 100.f), {}, kFont);
    EXPECT_EQ(Texts(placed), (std::vector<std::string>{"one two", "three", "fourteenchars"}));
    // Upper-left: the first line's glyph box starts at the rectangle's top, each next 10 lower.
    EXPECT_EQ(placed[0].topLeft, Vector2(0.f, 100.f));
    EXPECT_EQ(placed[1].topLeft, Vector2(0.f, 90.f));
    EXPECT_FLOAT_EQ(placed[2].baseline, 72.f);
    EXPECT_FLOAT_EQ(placed[2].width, 65.f);

    TextLayoutOptions overflow;
    overflow.wrap = false;
    placed = LayoutText(Plain("one two three"), Rect(0.f, 0.f, 40.f, 100.f), overflow, kFont);
    EXPECT_EQ(Texts(placed), std::vector<std::string>{"one two three"});
}

TEST(TextLayoutTest, AlignmentPlacesTheBlock) {
    struct Case {
        TextAnchor anchor;
        Vector2 topLeft;
    };
    // "abcd" is 20 x 10 in a 100 x 50 rectangle at (10, 20).
    const Case cases[] = {{TextAnchor::UpperLeft, {10.f, 70.f}},
                          {TextAnchor::UpperRight, {90.f, 70.f}},
                          {TextAnchor::MiddleCenter, {50.f, 50.f}},
                          {TextAnchor::LowerLeft, {10.f, 30.f}},
                          {TextAnchor::LowerCenter, {50.f, 30.f}}};
    for (const Case& c : cases) {
        TextLayoutOptions options;
        options.alignment = c.anchor;
        auto placed = LayoutText(Plain("abcd"), Rect(10.f, 20.f, 100.f, 50.f), options, kFont);
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_EQ(placed[0].topLeft, c.topLeft) << static_cast<int>(c.anchor);
    }
}

TEST(TextLayoutTest, LineBreaksSpacingScaleAndTruncation) {
    TextLayoutOptions options;
    options.lineSpacing = 1.5f;
    options.scale = 2.f;  // 10 becomes 20 pixels: lines of 20, 30 apart
    auto placed = LayoutText(Plain("a\n\nb\nc"), Rect(0.f, 0.f, 100.f, 85.f), options, kFont);
    // "a" at 0, the empty line at 30, "b" at 60; "c" at 90 would end at 110 > 85: dropped.
    EXPECT_EQ(Texts(placed), (std::vector<std::string>{"a", "b"}));
    EXPECT_FLOAT_EQ(placed[1].topLeft.y, 85.f - 60.f);
    EXPECT_FLOAT_EQ(placed[1].pixelSize, 20.f);

    options.truncate = false;
    placed = LayoutText(Plain("a\n\nb\nc"), Rect(0.f, 0.f, 100.f, 85.f), options, kFont);
    EXPECT_EQ(Texts(placed).size(), 3u);
    // A rectangle lower than one line shows nothing when truncating, as a component engine's labels do.
    TextLayoutOptions tight;
    EXPECT_TRUE(LayoutText(Plain("a"), Rect(0.f, 0.f, 100.f, 5.f), tight, kFont).empty());
}

// Styles stay with their text; a word made of several styles wraps as one; neighbours of one
// style are merged; lines mix sizes on one baseline.
TEST(TextLayoutTest, StyledRuns) {
    TextStyle red{Colors::red, 10}, bold{Colors::white, 10, true}, big{Colors::white, 20};
    std::vector<TextRun> runs = {{"cost ", red}, {"12", bold}, {"$ and", red}, {" mo", big}};
    auto placed = LayoutText(runs, Rect(0.f, 0.f, 60.f, 100.f), {}, kFont);
    // "cost " 25 + "12" 12.5 + "$" 5 = 42.5; " and" would make 62.5 > 60: "12$" stays with
    // "cost", "and" goes down with " mo" (10 + 20) after it.
    ASSERT_EQ(Texts(placed), (std::vector<std::string>{"cost ", "12", "$", "and", " mo"}));
    EXPECT_EQ(placed[0].style, red);
    EXPECT_EQ(placed[1].style, bold);
    EXPECT_FLOAT_EQ(placed[2].topLeft.x, 37.5f);
    EXPECT_EQ(placed[3].topLeft.x, 0.f);
    // The second line is as tall as its big run: both share the big run's baseline.
    EXPECT_FLOAT_EQ(placed[3].baseline, placed[4].baseline);
    EXPECT_FLOAT_EQ(placed[4].topLeft.y, 90.f);
    EXPECT_FLOAT_EQ(placed[3].topLeft.y, 90.f - 8.f);
}

}  // namespace
}  // namespace engine::backend
