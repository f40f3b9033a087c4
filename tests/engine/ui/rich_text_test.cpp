/*
 * Pins down how markup becomes a list of styled runs, first through RichText::Parse and then
 * through a Text label that supplies its own colour, size and font style as the base. The table
 * compares whole run lists built on a default style, the next test passes a base of its own, and
 * the last one reads a label back through Runs and VisibleText. PrintTo stays outside the unnamed
 * namespace so that gtest can find it by argument-dependent lookup when two run lists differ.
 */
#include "engine/ui/rich_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/text.h"
#include "tests/engine/ui/ui_test_support.h"

namespace engine::ui {

// Readable failures for run comparisons.
void PrintTo(const TextRun& r, std::ostream* os) {
    *os << "{\"" << r.text << "\" rgba(" << r.style.color.r << "," << r.style.color.g << ","
        << r.style.color.b << "," << r.style.color.a << ") size " << r.style.size
        << (r.style.bold ? " b" : "") << (r.style.italic ? " i" : "") << "}";
}

namespace {

// The table calls Parse without a base style, so text outside any accepted tag must compare equal
// to a default TextStyle.
TextStyle Base() {
    return {};
}
TextStyle WithColor(Color c) {
    TextStyle s;
    s.color = c;
    return s;
}
TextStyle Bold(bool italic = false) {
    TextStyle s;
    s.bold = true;
    s.italic = italic;
    return s;
}
TextStyle Italic() {
    TextStyle s;
    s.italic = true;
    return s;
}
TextStyle Sized(int size) {
    TextStyle s;
    s.size = size;
    return s;
}

struct ParseCase {
    std::string text;
    std::vector<TextRun> runs;
};

TEST(RichText, ParsesRunsAndShowsMalformedMarkupAsText) {
    const Color red = Colors::red, blue = Colors::blue;
    // Of the 40 nested tags 32 take effect. The 8 surplus opening tags become text in front of the
    // x, already bold; the first 32 closing tags then unwind the nesting, and the last 8 have no
    // partner left and show in the base style.
    std::string deep, deepClose;
    for (int i = 0; i < 40; ++i) deep += "<b>", deepClose += "</b>";
    std::string eightOpen, eightClose;
    for (int i = 0; i < 8; ++i) eightOpen += "<b>", eightClose += "</b>";
    // A colour value of 100 letters that names no colour, with no closing tag; the whole string
    // must come back as text, not cut short.
    const std::string longTag = "<color=" + std::string(100, 'a') + ">x";

    // Whole lists are compared, so the joining of neighbouring text counts too: in the #12345 row
    // the refused opening tag, the x and the closing tag left without a partner form a single base
    // run. An element with nothing in it adds no run. In the crossed row the bold tag has no
    // properly nested close and turns into text, while the italic pair still matches around the
    // literal </b>.
    const ParseCase cases[] = {
        {"", {}},
        {"plain", {{"plain", Base()}}},
        {"a<color=#FF0000>red</color>b", {{"a", Base()}, {"red", WithColor(red)}, {"b", Base()}}},
        {"<color=#00ff0080>half</color>", {{"half", WithColor(ColorFromBytes(0, 255, 0, 128))}}},
        {"<color=red>x</color>", {{"x", WithColor(red)}}},
        {"<COLOR=Red>x</Color>", {{"x", WithColor(red)}}},
        {"<color=\"#0000ff\">q</color>", {{"q", WithColor(blue)}}},
        {"<color=#f00>s</color>", {{"s", WithColor(red)}}},
        {"<color=orange>o</color>", {{"o", WithColor(ColorFromBytes(255, 165, 0))}}},
        {"<color=red>r<color=blue>b</color>r</color>",
         {{"r", WithColor(red)}, {"b", WithColor(blue)}, {"r", WithColor(red)}}},
        {"<b>bold <i>both</i></b>", {{"bold ", Bold()}, {"both", Bold(true)}}},
        {"<size=40>big</size> small", {{"big", Sized(40)}, {" small", Base()}}},
        {"<b></b>", {}},
        {"5 <<b>bold</b>", {{"5 <", Base()}, {"bold", Bold()}}},
        // Malformed: shown as written.
        {"<color=#12345>x</color>", {{"<color=#12345>x</color>", Base()}}},
        {"<color=#ff00zz>x</color>", {{"<color=#ff00zz>x</color>", Base()}}},
        {"<color=nope>x</color>", {{"<color=nope>x</color>", Base()}}},
        {"<color>x</color>", {{"<color>x</color>", Base()}}},
        {"<color=>x</color>", {{"<color=>x</color>", Base()}}},
        {"<b=1>x</b>", {{"<b=1>x</b>", Base()}}},
        {"<size=0>x</size>", {{"<size=0>x</size>", Base()}}},
        {"<size=-3>x</size>", {{"<size=-3>x</size>", Base()}}},
        {"<size=12px>x</size>", {{"<size=12px>x</size>", Base()}}},
        {"<size=1001>x</size>", {{"<size=1001>x</size>", Base()}}},
        {"unclosed <b>bold", {{"unclosed <b>bold", Base()}}},
        {"stray </b> close", {{"stray </b> close", Base()}}},
        {"<b>crossed<i>x</b></i>", {{"<b>crossed", Base()}, {"x</b>", Italic()}}},
        {"<i>never closed <b>b</b>", {{"<i>never closed ", Base()}, {"b", Bold()}}},
        {"a < b and c > d", {{"a < b and c > d", Base()}}},
        {"< b>x</b >", {{"< b>x</b >", Base()}}},
        {"<>", {{"<>", Base()}}},
        {"<", {{"<", Base()}}},
        {"<unknown>x</unknown>", {{"<unknown>x</unknown>", Base()}}},
        {longTag, {{longTag, Base()}}},
        // Deeper than the limit: the extra tags are text, the rest still styles.
        {deep + "x" + deepClose, {{eightOpen + "x", Bold()}, {eightClose, Base()}}},
    };
    for (const ParseCase& c : cases) {
        // Names the input in a failure message, since every row fails on the same source line;
        // EXPECT rather than ASSERT lets the later rows still run.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RichText::Parse(c.text), c.runs);
    }
}

// A tag replaces just the property it names: the bold run keeps the italic and the size of 30 from
// the base.
TEST(RichText, RunsStartFromTheBaseStyle) {
    TextStyle base;
    base.color = Colors::gray;
    base.size = 30;
    base.italic = true;
    auto runs = RichText::Parse("a<b>b</b><color=#000000>c</color>", base);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].style, base);
    EXPECT_TRUE(runs[1].style.bold);
    EXPECT_TRUE(runs[1].style.italic);
    EXPECT_EQ(runs[1].style.size, 30);
    EXPECT_EQ(runs[2].style.color, Colors::black);
    EXPECT_EQ(RichText::StripTags("<color=red>3</color> coins, <b>x2</b>"), "3 coins, x2");
}

class TextTest : public testing::UiTest {};

TEST_F(TextTest, LabelReadsItsMarkupUnlessRichTextIsOff) {
    Canvas* canvas = MakeCanvas();
    auto* label = MakeWidget<Text>("Label", *canvas, {0, 0}, {100, 50});
    label->SetText("Cash: <color=#ffd700>120</color>");
    label->SetColor(Colors::black);
    label->SetFontSize(40);
    // The text was set before the colour and the size, so the runs have to reflect settings
    // changed after SetText.
    auto runs = label->Runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].style.color, Colors::black);
    EXPECT_EQ(runs[0].style.size, 40);
    // The tag's colour wins over the label's black: ff, d7 and 00 are 255, 215 and 0.
    EXPECT_EQ(runs[1].style.color, ColorFromBytes(255, 215, 0));
    EXPECT_EQ(label->VisibleText(), "Cash: 120");

    // The switch applies to the text already set; the tags become ordinary visible characters
    // without another SetText.
    label->SetSupportRichText(false);
    EXPECT_EQ(label->VisibleText(), "Cash: <color=#ffd700>120</color>");
    label->SetFontStyle(Text::FontStyle::BoldAndItalic);
    EXPECT_TRUE(label->Runs()[0].style.bold && label->Runs()[0].style.italic);
}

}  // namespace
}  // namespace engine::ui
