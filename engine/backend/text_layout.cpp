/*
 * Turns styled runs into positioned pieces of text in three passes. The runs are first cut into
 * words, spaces and line breaks; these are then gathered into lines, with a word and the spaces
 * before it placed together or wrapped; last, the lines are measured, stacked and aligned in the
 * rectangle. Tokens and pieces point at the styles inside the caller's runs, while the returned
 * pieces hold copies and do not depend on them.
 */
#include "engine/backend/text_layout.h"

#include <algorithm>

namespace engine::backend {

namespace {
enum class Kind { Word, Space, Newline };

struct Token {
    Kind kind;
    std::string text;
    const ui::TextStyle* style;
};

// `x` is counted from the line's left edge; the alignment is added only at the end, when the
// line's full width is known.
struct Piece {
    std::string text;
    const ui::TextStyle* style;
    float pixelSize;
    float x;
    float width;
};

struct Line {
    std::vector<Piece> pieces;
    float width = 0.f;
    const ui::TextStyle* style = nullptr;  // sizes an empty line
};

// Cuts each run on its own, so a word that changes style gives several Word tokens in a row. "a
// b\n" in one run becomes Word "a", Space "  ", Word "b", Newline.
std::vector<Token> Tokenize(const std::vector<ui::TextRun>& runs) {
    std::vector<Token> tokens;
    for (const ui::TextRun& run : runs) {
        const std::string& t = run.text;
        size_t i = 0;
        while (i < t.size()) {
            char c = t[i];
            if (c == '\n') {
                tokens.push_back({Kind::Newline, {}, &run.style});
                ++i;
                continue;
            }
            // UTF-8 continuation bytes are never spaces, so splitting bytes is safe.
            bool space = c == ' ' || c == '\t';
            size_t j = i;
            while (j < t.size() && t[j] != '\n' && ((t[j] == ' ' || t[j] == '\t') == space)) ++j;
            std::string text = t.substr(i, j - i);
            if (space) std::replace(text.begin(), text.end(), '\t', ' ');
            tokens.push_back({space ? Kind::Space : Kind::Word, std::move(text), &run.style});
            i = j;
        }
    }
    return tokens;
}
}  // namespace

std::vector<PlacedText> LayoutText(const std::vector<ui::TextRun>& runs, const ui::Rect& rect,
                                   const TextLayoutOptions& options, const TextMetrics& metrics) {
    std::vector<PlacedText> placed;
    if (runs.empty()) return placed;
    const float scale = options.scale > 0.f ? options.scale : 1.f;
    auto px = [scale](const ui::TextStyle* s) { return static_cast<float>(s->size) * scale; };
    auto measure = [&](const Token& t) { return metrics.Width(t.text, *t.style, px(t.style)); };

    std::vector<Token> tokens = Tokenize(runs);
    // There is at least one line from the start, so lines.back() is valid; its style matters only
    // if it stays empty.
    std::vector<Line> lines(1);
    lines.back().style = &runs.front().style;
    auto add = [&](Line& line, const Token& t, float w) {
        Piece p{t.text, t.style, px(t.style), line.width, w};
        // Neighbours in one style are one piece: fewer draws, and the font's own spacing.
        if (!line.pieces.empty() && *line.pieces.back().style == *t.style) {
            line.pieces.back().text += p.text;
            line.pieces.back().width += w;
        } else {
            line.pieces.push_back(std::move(p));
        }
        line.width += w;
    };

    // Spaces wait here until the next word's place is known. They are dropped at a wrap, a line
    // break or the end of the text, so trailing blanks do not shift centred or right-aligned
    // lines; those at the start of a line before a word are kept.
    std::vector<const Token*> spaces;
    for (size_t i = 0; i < tokens.size();) {
        const Token& t = tokens[i];
        if (t.kind == Kind::Newline) {
            spaces.clear();
            lines.emplace_back();
            lines.back().style = t.style;
            ++i;
            continue;
        }
        if (t.kind == Kind::Space) {
            spaces.push_back(&t);
            ++i;
            continue;
        }
        // A word may run across styles ("<b>10</b>$"): it wraps as one.
        size_t end = i;
        float wordWidth = 0.f;
        std::vector<float> widths;
        while (end < tokens.size() && tokens[end].kind == Kind::Word) {
            widths.push_back(measure(tokens[end]));
            wordWidth += widths.back();
            ++end;
        }
        float spaceWidth = 0.f;
        for (const Token* s : spaces) spaceWidth += measure(*s);
        Line* line = &lines.back();
        // In a width of 100, a line of 60 with a space of 5 and a word of 40 makes 105 and wraps.
        // An empty line takes its word whatever the width, so no blank line comes before an
        // overlong one. The 0.01 absorbs rounding.
        if (options.wrap && !line->pieces.empty() &&
            line->width + spaceWidth + wordWidth > rect.width + 0.01f) {
            lines.emplace_back();
            lines.back().style = t.style;
            // Fetched again because adding a line may move the vector's storage.
            line = &lines.back();
        } else {
            for (const Token* s : spaces) add(*line, *s, measure(*s));
        }
        spaces.clear();
        for (size_t k = i; k < end; ++k) add(*line, tokens[k], widths[k - i]);
        i = end;
    }

    struct Metrics {
        float ascent, descent;
    };
    std::vector<Metrics> lineMetrics;
    for (const Line& line : lines) {
        Metrics m{0.f, 0.f};
        if (line.pieces.empty()) {
            m = {metrics.Ascent(*line.style, px(line.style)), metrics.Descent(*line.style, px(line.style))};
        }
        for (const Piece& p : line.pieces) {
            m.ascent = std::max(m.ascent, metrics.Ascent(*p.style, p.pixelSize));
            m.descent = std::max(m.descent, metrics.Descent(*p.style, p.pixelSize));
        }
        lineMetrics.push_back(m);
    }

    // Tops of the lines from the top of the block, and how many fit.
    std::vector<float> tops;
    float y = 0.f, blockHeight = 0.f;
    for (size_t i = 0; i < lines.size(); ++i) {
        float glyphs = lineMetrics[i].ascent + lineMetrics[i].descent;
        // Stops at the first line that does not fit, so later ones are dropped even if they are
        // shorter.
        if (options.truncate && y + glyphs > rect.height + 0.5f) break;
        tops.push_back(y);
        // Line spacing counts between lines but not after the last: two lines of 20 at spacing 1.5
        // have tops 0 and 30 and a block height of 50.
        blockHeight = y + glyphs;
        y += glyphs * options.lineSpacing;
    }

    // A fraction of 0 puts the block's top at the rectangle's top, 1 its bottom at the bottom. A
    // block taller than the rectangle makes the difference negative and sticks out accordingly.
    float blockTop =
        rect.y + rect.height - (rect.height - blockHeight) * ui::VerticalFraction(options.alignment);
    for (size_t i = 0; i < tops.size(); ++i) {
        const Line& line = lines[i];
        float lineTop = blockTop - tops[i];
        float baseline = lineTop - lineMetrics[i].ascent;
        float left = rect.x + (rect.width - line.width) * ui::HorizontalFraction(options.alignment);
        for (const Piece& p : line.pieces) {
            // Blank pieces draw nothing, but their width has already moved the pieces after them.
            if (p.text.find_first_not_of(' ') == std::string::npos) continue;
            // The piece's own ascent, not the line's, so mixed sizes share a baseline: with
            // ascents 30 and 15 and a line top of 100, the baseline is 70 and the tops are 100 and
            // 85.
            float ascent = metrics.Ascent(*p.style, p.pixelSize);
            placed.push_back(
                {p.text, *p.style, p.pixelSize, {left + p.x, baseline + ascent}, p.width, baseline});
        }
    }
    return placed;
}

}  // namespace engine::backend
