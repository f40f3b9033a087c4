/*
 * Turns marked-up text into styled runs in three passes: Tokenize cuts the source into text and
 * tag tokens, Match pairs opening tags with closing ones, and Parse walks the tokens with a stack
 * of styles. Only matched tags change the style; an unmatched one is appended as its source text.
 * Tokens hold views into the caller's string, which has to outlive them, while the runs own
 * copies.
 */
#include "engine/ui/rich_text.h"

#include <cctype>
#include <charconv>
#include <optional>

namespace engine::ui {

namespace {

enum class Tag { Bold, Italic, Color, Size };

struct Token {
    enum Kind { Text, Open, Close } kind = Text;
    Tag tag = Tag::Bold;
    Color color;
    int size = 0;
    // The source slice, brackets included, so that an unmatched tag can be shown as written.
    std::string_view raw;
    bool matched = false;
};

// Longest markup between '<' and '>' worth reading; anything longer is text.
constexpr size_t kMaxTagLength = 64;

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The cast to unsigned char matters, as tolower is undefined for negative values other than
    // EOF.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::optional<Tag> TagByName(std::string_view name) {
    if (EqualsIgnoreCase(name, "b")) return Tag::Bold;
    if (EqualsIgnoreCase(name, "i")) return Tag::Italic;
    if (EqualsIgnoreCase(name, "color")) return Tag::Color;
    if (EqualsIgnoreCase(name, "size")) return Tag::Size;
    return std::nullopt;
}

std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
        return v.substr(1, v.size() - 2);
    return v;
}

// Reads the markup between the brackets; false when it is not a tag we know, written right.
bool ReadTag(std::string_view inner, Token& token) {
    if (!inner.empty() && inner.front() == '/') {
        auto tag = TagByName(inner.substr(1));
        if (!tag) return false;
        token.kind = Token::Close;
        token.tag = *tag;
        return true;
    }
    size_t eq = inner.find('=');
    // Without an equals sign eq is npos, and substr then takes the whole text as the name.
    auto tag = TagByName(inner.substr(0, eq));
    if (!tag) return false;
    token.kind = Token::Open;
    token.tag = *tag;
    const bool valued = *tag == Tag::Color || *tag == Tag::Size;
    if (!valued) return eq == std::string_view::npos;
    if (eq == std::string_view::npos) return false;
    std::string_view value = Unquote(inner.substr(eq + 1));
    if (*tag == Tag::Color) {
        auto color = ParseHtmlColor(value);
        if (!color) return false;
        token.color = *color;
        return true;
    }
    int size = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), size);
    // from_chars stops at the first character it cannot read, so the end is compared too: 12px
    // would otherwise pass as 12.
    if (value.empty() || error != std::errc() || end != value.data() + value.size() || size < 1 ||
        size > RichText::kMaxSize)
        return false;
    token.size = size;
    return true;
}

std::vector<Token> Tokenize(std::string_view text) {
    std::vector<Token> tokens;
    auto addText = [&](std::string_view s) {
        if (s.empty()) return;
        if (!tokens.empty() && tokens.back().kind == Token::Text) {
            // Neighbouring text slices of the same source join into one.
            const Token& last = tokens.back();
            if (last.raw.data() + last.raw.size() == s.data()) {
                tokens.back().raw = std::string_view(last.raw.data(), last.raw.size() + s.size());
                return;
            }
        }
        Token t;
        t.raw = s;
        tokens.push_back(t);
    };
    size_t i = 0;
    while (i < text.size()) {
        size_t open = text.find('<', i);
        if (open == std::string_view::npos) {
            addText(text.substr(i));
            break;
        }
        addText(text.substr(i, open - i));
        // The last index tried is open + 65, which allows exactly kMaxTagLength characters between
        // the brackets.
        size_t limit = std::min(text.size(), open + 2 + kMaxTagLength);
        size_t close = std::string_view::npos;
        for (size_t j = open + 1; j < limit; ++j) {
            if (text[j] == '<') break;  // this '<' was text; the next may open a tag
            if (text[j] == '>') {
                close = j;
                break;
            }
        }
        Token token;
        if (close != std::string_view::npos && ReadTag(text.substr(open + 1, close - open - 1), token)) {
            token.raw = text.substr(open, close - open + 1);
            tokens.push_back(token);
            i = close + 1;
        } else {
            // Gives up just the bracket and reads on behind it, so a valid tag that starts later
            // is still found.
            addText(text.substr(open, 1));
            i = open + 1;
        }
    }
    return tokens;
}

// Pairs tags through a stack of the indices of open ones. A closing tag is tested against the
// innermost open tag alone: for b, i, /b, /i the /b meets i and stays text, then /i pairs with i,
// and b is left unmatched. An opening tag met when the stack holds kMaxDepth entries is not
// stacked and stays text.
void Match(std::vector<Token>& tokens) {
    std::vector<size_t> open;
    for (size_t i = 0; i < tokens.size(); ++i) {
        Token& t = tokens[i];
        if (t.kind == Token::Open) {
            if (open.size() < static_cast<size_t>(RichText::kMaxDepth)) open.push_back(i);
        } else if (t.kind == Token::Close && !open.empty() && tokens[open.back()].tag == t.tag) {
            t.matched = tokens[open.back()].matched = true;
            open.pop_back();
        }
    }
}

}  // namespace

std::vector<TextRun> RichText::Parse(std::string_view text, const TextStyle& base) {
    std::vector<Token> tokens = Tokenize(text);
    Match(tokens);
    std::vector<TextRun> runs;
    // The base stays at the bottom: matched pairs nest properly, so a pop removes only what a
    // matched opening tag pushed.
    std::vector<TextStyle> styles{base};
    for (const Token& t : tokens) {
        if (t.matched && t.kind == Token::Open) {
            // Starts from the enclosing style, so an inner tag changes one property and keeps the
            // others.
            TextStyle s = styles.back();
            switch (t.tag) {
                case Tag::Bold:
                    s.bold = true;
                    break;
                case Tag::Italic:
                    s.italic = true;
                    break;
                case Tag::Color:
                    s.color = t.color;
                    break;
                case Tag::Size:
                    s.size = t.size;
                    break;
            }
            styles.push_back(s);
            continue;
        }
        if (t.matched && t.kind == Token::Close) {
            styles.pop_back();
            continue;
        }
        // Equal neighbours merge even across tags: a, an empty bold pair and c give the single run
        // ac.
        if (!runs.empty() && runs.back().style == styles.back())
            runs.back().text.append(t.raw);
        else
            runs.push_back({std::string(t.raw), styles.back()});
    }
    return runs;
}

std::string RichText::StripTags(std::string_view text) {
    std::string out;
    for (auto& run : Parse(text)) out += run.text;
    return out;
}

}  // namespace engine::ui
