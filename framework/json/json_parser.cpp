#include "framework/json/json_parser.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <new>
#include <string>
#include <utility>

#include "framework/json/invalid_json_format_exception.h"
#include "framework/json/json_object_type.h"
#include "framework/json/json_property.h"
#include "framework/logging/log.h"
#include "framework/utilities/utf8.h"
#include "framework/utilities/work_counter.h"

namespace Veldane::Serialization::Json {

namespace Utf8 = Utility::Utf8;

namespace {

constexpr std::string_view kNoKeyBeforeColon =
    "JSON error at '{0}' '{1}': Read a ':' character, but there is no key before it.";
constexpr std::string_view kNotAllowed =
    "JSON error at '{0}' '{2}': Read a '{1}' character, but because currently not parsing neither key, nor "
    "value, "
    "this is not allowed.";
constexpr std::string_view kQuoteInUnquoted =
    "JSON error at '{0}' '{1}': Read a '\"' character, but currently parsing unenquoted value, this is not "
    "allowed!";
constexpr std::string_view kEndedEarly =
    "JSON error at '{0}' '{1}': The text ended before the JSON value was complete.";
constexpr std::string_view kTooDeep =
    "JSON error at '{0}' '{1}': The JSON value nests deeper than 256 levels.";
constexpr std::string_view kControlInQuotes =
    "JSON error at '{0}' '{1}': Read an unescaped control character inside a quoted text, this is not "
    "allowed.";
constexpr std::string_view kBadEscape =
    "The incoming character '{0}' ({1}) is not a valid escaped character!";
constexpr std::string_view kBadUnicode =
    "The incoming unicode sequence '0x{0}' can not be parsed to an integer!";
constexpr std::string_view kUnquotedToken =
    "The value {0} is not a proper unescaped value in JSON. This will throw exceptions in future updates";

// "{0}", "{1}", "{2}" replaced by the arguments; nothing else is special.
std::string Format(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(pattern.size() + 48);
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' && pattern[i + 1] >= '0' &&
            static_cast<size_t>(pattern[i + 1] - '0') < args.size()) {
            out += *(args.begin() + (pattern[i + 1] - '0'));
            i += 2;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

// Bytes as valid UTF-8, each malformed byte as U+FFFD.
std::string Sanitized(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    size_t pos = 0;
    while (pos < bytes.size()) {
        const size_t from = pos;
        char32_t cp;
        if (Utf8::Decode(bytes, pos, cp)) {
            out.append(bytes.substr(from, pos - from));
        } else {
            Utf8::Append(out, 0xFFFD);
            pos = from + 1;
        }
    }
    return out;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

constexpr std::array<bool, 256> kEndsUnquoted = [] {
    std::array<bool, 256> table{};
    for (unsigned char c : std::string_view(" \t\n\r,:[]{}\"")) table[c] = true;
    return table;
}();

bool EndsUnquoted(char c) {
    return kEndsUnquoted[static_cast<unsigned char>(c)];
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code unit of four hexadecimal digits at `at`, or -1.
int HexUnit(std::string_view text, size_t at) {
    if (at + 4 > text.size()) return -1;
    int unit = 0;
    for (size_t i = 0; i < 4; ++i) {
        const int d = HexDigit(text[at + i]);
        if (d < 0) return -1;
        unit = unit * 16 + d;
    }
    return unit;
}

// The end of the JSON number that starts at `at` (the longest match of the grammar), or npos when
// none starts there.
size_t NumberEnd(std::string_view s, size_t i) {
    const size_t n = s.size();
    auto digit = [&](size_t at) { return at < n && s[at] >= '0' && s[at] <= '9'; };
    if (i < n && s[i] == '-') ++i;
    if (!digit(i)) return std::string_view::npos;
    if (s[i] == '0') {
        ++i;
    } else {
        while (digit(i)) ++i;
    }
    if (i < n && s[i] == '.') {
        ++i;
        if (!digit(i)) return std::string_view::npos;
        while (digit(i)) ++i;
    }
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        if (!digit(i)) return std::string_view::npos;
        while (digit(i)) ++i;
    }
    return i;
}

// The end of the run from `at` of bytes a quoted text copies as they are: printable ASCII other
// than '"' and '\'. Eight bytes at a time where it can (little-endian, as every target is).
size_t PlainRun(std::string_view text, size_t at) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    const size_t n = text.size();
    while (std::endian::native == std::endian::little && at + 8 <= n) {
        uint64_t v;
        std::memcpy(&v, text.data() + at, 8);
        const uint64_t quote = v ^ (kOnes * '"');
        const uint64_t slash = v ^ (kOnes * '\\');
        const uint64_t below = (v - kOnes * 0x20) & ~v;  // some byte below 0x20
        const uint64_t isQuote = (quote - kOnes) & ~quote;
        const uint64_t isSlash = (slash - kOnes) & ~slash;
        const uint64_t special = (below | isQuote | isSlash | v) & kHigh;
        // Each test is exact up to its first hit, so the lowest flagged byte is the first special one.
        if (special) return at + static_cast<size_t>(std::countr_zero(special)) / 8;
        at += 8;
    }
    while (at < n) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
        ++at;
    }
    return at;
}

// A scalar as read, its text in the input or in the reader's scratch text until the next read: a
// tree keeps it as text until someone asks for its leaf object.
struct Scalar {
    std::string_view text;
    JsonObjectType type;

    PropertyTree::LeafSlot Slot() const { return {text, static_cast<uint8_t>(type)}; }
    std::shared_ptr<PropertyLeaf> Leaf() const {
        return std::make_shared<JsonProperty>(std::string(text), type);
    }
};

// The members of one object or array while it is read; one per depth, reused, so a tree's own
// lists are allocated once at their final size. A repeated key marks the earlier entry dead (no
// value) instead of moving the others; past a few members the keys are found by a hash table.
class Members {
public:
    std::vector<PropertyTree::PropertyEntry> leaves;
    std::vector<PropertyTree::TreeEntry> trees;

    // Marks a live member with this key dead.
    void DropRepeat(std::string_view key) {
        if (table.empty()) {
            if (leaves.size() + trees.size() < kTableFrom) {
                // A key whose length and ends no earlier key shares cannot repeat one.
                const uint64_t bit = uint64_t{1} << (KeyBits(key) & 63);
                const bool maybe = (seen & bit) != 0;
                seen |= bit;
                if (!maybe) return;
                WorkCounter::Add(leaves.size() + trees.size());
                for (auto& leaf : leaves)
                    if (leaf.value && leaf.key == key) return Kill(leaf.value);
                for (auto& tree : trees)
                    if (tree.value && tree.key == key) return Kill(tree.value);
                return;
            }
            BuildTable();
        }
        const size_t mask = table.size() - 1;
        for (size_t i = Hash(key) & mask; table[i] != 0; i = (i + 1) & mask) {
            WorkCounter::Add(1);
            if (table[i] == kTombstone) continue;
            const uint32_t code = table[i] - 1;
            if (KeyOf(code) != key) continue;
            if (code & 1) {
                Kill(trees[code >> 1].value);
            } else {
                Kill(leaves[code >> 1].value);
            }
            table[i] = kTombstone;  // the new member is placed afresh by `Added`
            return;
        }
    }

    // After a push to `leaves` or `trees`.
    void Added(bool tree) {
        if (table.empty()) return;
        const size_t position = (tree ? trees.size() : leaves.size()) - 1;
        Place(static_cast<uint32_t>(position << 1 | (tree ? 1 : 0)));
    }

    void Reset() {
        leaves.clear();
        trees.clear();
        table.clear();
        used = 0;
        seen = 0;
    }

private:
    static constexpr size_t kTableFrom = 16;
    static constexpr uint32_t kTombstone = 0xFFFFFFFF;

    template <typename Pointer>
    static void Kill(Pointer& value) {
        value.reset();
    }

    static size_t Hash(std::string_view key) { return std::hash<std::string_view>{}(key); }
    static size_t KeyBits(std::string_view key) {
        if (key.empty()) return 0;
        return key.size() * 7 + static_cast<unsigned char>(key.front()) * 3 +
               static_cast<unsigned char>(key.back());
    }
    std::string_view KeyOf(uint32_t code) const {
        return code & 1 ? std::string_view(trees[code >> 1].key) : std::string_view(leaves[code >> 1].key);
    }

    void Place(uint32_t code) {
        if ((used + 1) * 2 > table.size()) {
            BuildTable();  // sees the new member too
            return;
        }
        const size_t mask = table.size() - 1;
        size_t i = Hash(KeyOf(code)) & mask;
        while (table[i] != 0 && table[i] != kTombstone) {
            WorkCounter::Add(1);
            i = (i + 1) & mask;
        }
        table[i] = code + 1;
        ++used;
    }

    // Live members only; tombstones go.
    void BuildTable() {
        size_t size = 64;
        while (size < (leaves.size() + trees.size()) * 2 + 2) size *= 2;
        table.assign(size, 0);
        used = 0;
        WorkCounter::Add(leaves.size() + trees.size());
        const size_t mask = size - 1;
        auto put = [&](std::string_view key, uint32_t code) {
            size_t i = Hash(key) & mask;
            while (table[i] != 0) {
                WorkCounter::Add(1);
                i = (i + 1) & mask;
            }
            table[i] = code + 1;
            ++used;
        };
        for (size_t i = 0; i < leaves.size(); ++i)
            if (leaves[i].value) put(leaves[i].key, static_cast<uint32_t>(i << 1));
        for (size_t i = 0; i < trees.size(); ++i)
            if (trees[i].value) put(trees[i].key, static_cast<uint32_t>(i << 1 | 1));
    }

    std::vector<uint32_t> table;  // 0 empty, kTombstone removed, else 1 + (position << 1 | tree)
    size_t used = 0;              // slots not empty, tombstones included
    uint64_t seen = 0;            // `KeyBits` of the keys so far, while there is no table
};

class Reader {
public:
    Reader(std::string_view text, bool validating)
        : text(text), validating(validating), arena(TreeArena::Create()) {}
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    // The trees made hold the arena from here on, and may grow their lists on any thread.
    ~Reader() {
        arena->Seal();
        arena->Release();
    }

    // The one value at `start`: a container into `tree`, or a scalar into `value`.
    void ReadTop(size_t start, std::shared_ptr<PropertyTree>& tree, std::shared_ptr<PropertyLeaf>& value) {
        pos = start;
        if (pos == 0 && text.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
        SkipSpace();
        if (pos >= text.size()) EndedEarly();
        const char c = text[pos];
        if (c == '{' || c == '[') {
            tree = ReadContainer(1);
        } else {
            value = ReadScalar().Leaf();
        }
    }

    void SkipSpace() {
        while (pos < text.size() && IsSpace(text[pos])) ++pos;
    }

    size_t Position() const { return pos; }
    bool SawUnquotedToken() const { return sawUnquoted; }

    [[noreturn]] void Fail(std::string_view pattern, size_t at) const {
        const size_t from = at > 10 ? at - 10 : 0;
        const std::string context = Sanitized(text.substr(from, 30));
        const std::string position = std::to_string(at);
        if (pattern == kNotAllowed) {
            throw InvalidJsonFormatException(Format(pattern, {position, CharacterAt(at), context}));
        }
        throw InvalidJsonFormatException(Format(pattern, {position, context}));
    }

private:
    [[noreturn]] void EndedEarly() const { Fail(kEndedEarly, text.size()); }

    // The character at `at` as UTF-8 text (U+FFFD for a malformed byte).
    std::string CharacterAt(size_t at) const {
        if (at >= text.size()) return {};
        size_t next = at;
        char32_t cp;
        if (!Utf8::Decode(text, next, cp)) return "\xEF\xBF\xBD";
        return std::string(text.substr(at, next - at));
    }

    // Punctuation where a value should start.
    [[noreturn]] void FailAtValueStart() const {
        if (text[pos] == ':') Fail(kNoKeyBeforeColon, pos);
        Fail(kNotAllowed, pos);
    }

    std::shared_ptr<PropertyTree> ReadContainer(int depth) {
        if (depth > JsonParser::MaxDepth) Fail(kTooDeep, pos);
        return text[pos] == '{' ? ReadObject(depth) : ReadArray(depth);
    }

    // Every tree of the document, with its control block and member lists, lives in the arena.
    std::shared_ptr<PropertyTree> NewTree(bool sequential) {
        return std::allocate_shared<PropertyTree>(TreeHoldingAllocator<PropertyTree>(arena), sequential,
                                                  arena);
    }

    Members& LevelAt(int depth) {
        while (levels.size() <= static_cast<size_t>(depth)) levels.emplace_back();
        return levels[static_cast<size_t>(depth)];
    }

    // The members gathered at `level` become a new tree, each list allocated once at its size.
    std::shared_ptr<PropertyTree> Finish(Members& level, bool sequential) {
        auto tree = NewTree(sequential);
        tree->AdoptMembers(level.leaves, level.trees);
        level.Reset();
        return tree;
    }

    std::shared_ptr<PropertyTree> ReadObject(int depth) {
        ++pos;  // '{'
        SkipSpace();
        if (pos >= text.size()) EndedEarly();
        if (text[pos] == '}') {
            ++pos;
            return NewTree(false);
        }
        Members& level = LevelAt(depth);
        level.Reset();
        while (true) {
            SkipSpace();
            if (pos >= text.size()) EndedEarly();
            if (text[pos] != '"') FailAtValueStart();
            PropertyKey key(ReadQuoted());
            SkipSpace();
            if (pos >= text.size()) EndedEarly();
            if (text[pos] != ':') Fail(kNotAllowed, pos);
            ++pos;
            ReadMember(level, std::move(key), depth, true);
            SkipSpace();
            if (pos >= text.size()) EndedEarly();
            const char c = text[pos++];
            if (c == ',') continue;
            if (c == '}') return Finish(level, false);
            --pos;
            if (c == ':') Fail(kNoKeyBeforeColon, pos);
            Fail(kNotAllowed, pos);
        }
    }

    std::shared_ptr<PropertyTree> ReadArray(int depth) {
        ++pos;  // '['
        SkipSpace();
        if (pos >= text.size()) EndedEarly();
        if (text[pos] == ']') {
            ++pos;
            return NewTree(true);
        }
        Members& level = LevelAt(depth);
        level.Reset();
        size_t index = 0;
        char digits[24];
        while (true) {
            const auto end = std::to_chars(digits, digits + sizeof digits, index++).ptr;
            ReadMember(level, PropertyKey(std::string_view(digits, static_cast<size_t>(end - digits))), depth,
                       false);
            SkipSpace();
            if (pos >= text.size()) EndedEarly();
            const char c = text[pos++];
            if (c == ',') continue;
            if (c == ']') return Finish(level, true);
            --pos;
            if (c == ':') Fail(kNoKeyBeforeColon, pos);
            Fail(kNotAllowed, pos);
        }
    }

    // One member's value. Trees are made only once complete, so none announces changes while it
    // is being read; a repeated key keeps its last value, at the last position.
    void ReadMember(Members& level, PropertyKey&& key, int depth, bool mayRepeat) {
        SkipSpace();
        if (pos >= text.size()) EndedEarly();
        const char c = text[pos];
        WorkCounter::Add(1);
        if (mayRepeat) level.DropRepeat(key);
        if (c == '{' || c == '[') {
            auto subtree = ReadContainer(depth + 1);
            level.trees.emplace_back(std::move(key), std::move(subtree));
            level.Added(true);
        } else {
            level.leaves.emplace_back(std::move(key), ReadScalar().Slot());
            level.Added(false);
        }
    }

    Scalar ReadScalar() {
        const char c = text[pos];
        if (c == '"') return {ReadQuoted(), JsonObjectType::String};
        if (EndsUnquoted(c)) FailAtValueStart();
        return ReadUnquoted();
    }

    Scalar ReadUnquoted() {
        const size_t start = pos;
        // Numbers, the most common unquoted token, are checked as they are scanned.
        const size_t numberEnd = NumberEnd(text, pos);
        if (numberEnd != std::string_view::npos &&
            (numberEnd == text.size() || EndsUnquoted(text[numberEnd]))) {
            pos = numberEnd;
            if (pos < text.size() && text[pos] == '"') Fail(kQuoteInUnquoted, pos);
            return {text.substr(start, pos - start), JsonObjectType::Number};
        }
        while (pos < text.size() && !EndsUnquoted(text[pos])) ++pos;
        if (pos < text.size() && text[pos] == '"') Fail(kQuoteInUnquoted, pos);
        const std::string_view token = text.substr(start, pos - start);
        if (token == "true" || token == "false") return {token, JsonObjectType::Boolean};
        if (token == "null") return {token, JsonObjectType::Null};
        scratch = Sanitized(token);
        sawUnquoted = true;
        if (!validating) Log::ErrorFormat(kUnquotedToken, scratch);
        return {scratch, JsonObjectType::String};
    }

    // A quoted text; `pos` is at the opening quote and ends past the closing one.
    // Escape-free texts are views of the input; the others are unescaped into `scratch`.
    std::string_view ReadQuoted() {
        ++pos;
        // Most texts hold no escape: they are copied once, straight from the input.
        const size_t begin = pos;
        size_t at = PlainRun(text, pos);
        while (at < text.size()) {
            const auto c = static_cast<unsigned char>(text[at]);
            if (c == '"') {
                pos = at + 1;
                return text.substr(begin, at - begin);
            }
            if (c < 0x80) break;
            size_t next = at;
            char32_t cp;
            if (!Utf8::Decode(text, next, cp)) break;
            at = PlainRun(text, next);
        }
        std::string& out = scratch;
        out.assign(text.substr(begin, at - begin));
        pos = at;
        while (true) {
            const size_t run = pos;
            pos = PlainRun(text, pos);
            out.append(text.substr(run, pos - run));
            if (pos >= text.size()) EndedEarly();
            const auto c = static_cast<unsigned char>(text[pos]);
            if (c == '"') {
                ++pos;
                return out;
            }
            if (c == '\\') {
                ReadEscape(out);
            } else if (c < 0x20) {
                Fail(kControlInQuotes, pos);
            } else {
                const size_t from = pos;
                char32_t cp;
                if (Utf8::Decode(text, pos, cp)) {
                    out.append(text.substr(from, pos - from));
                } else {
                    Utf8::Append(out, 0xFFFD);
                    pos = from + 1;
                }
            }
        }
    }

    // `pos` is at the backslash.
    void ReadEscape(std::string& out) {
        if (pos + 1 >= text.size()) EndedEarly();
        const char c = text[pos + 1];
        switch (c) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u':
                ReadUnicodeEscape(out);
                return;
            default: {
                std::string shown = CharacterAt(pos + 1);
                size_t next = pos + 1;
                char32_t cp;
                const uint32_t code =
                    Utf8::Decode(text, next, cp) ? static_cast<uint32_t>(cp) : static_cast<unsigned char>(c);
                throw InvalidJsonFormatException(Format(kBadEscape, {shown, std::to_string(code)}));
            }
        }
        pos += 2;
    }

    // `pos` is at the backslash of "\uXXXX".
    void ReadUnicodeEscape(std::string& out) {
        if (pos + 6 > text.size()) EndedEarly();
        const int unit = HexUnit(text, pos + 2);
        if (unit < 0)
            throw InvalidJsonFormatException(Format(kBadUnicode, {Sanitized(text.substr(pos + 2, 4))}));
        pos += 6;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // A high surrogate pairs only with a low one escaped right after it.
            if (pos + 1 < text.size() && text[pos] == '\\' && text[pos + 1] == 'u') {
                const int low = HexUnit(text, pos + 2);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    pos += 6;
                    Utf8::Append(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                          (static_cast<char32_t>(low) - 0xDC00));
                    return;
                }
            }
            Utf8::Append(out, 0xFFFD);
            return;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            Utf8::Append(out, 0xFFFD);
            return;
        }
        Utf8::Append(out, static_cast<char32_t>(unit));
    }

    std::string_view text;
    size_t pos = 0;
    bool validating;
    bool sawUnquoted = false;
    std::string scratch;
    std::deque<Members> levels;  // references stay valid as deeper levels are added
    TreeArena* arena;
};

}  // namespace

bool JsonParser::IsJsonNumber(std::string_view s) {
    return NumberEnd(s, 0) == s.size();
}

std::shared_ptr<PropertyTree> JsonParser::ParseJsonToPropertyTree(std::string_view text, size_t start,
                                                                  size_t& end) {
    end = start;
    if (text.empty() || start >= text.size()) return std::make_shared<PropertyTree>();
    Reader reader(text, false);
    std::shared_ptr<PropertyTree> tree;
    std::shared_ptr<PropertyLeaf> value;
    reader.ReadTop(start, tree, value);
    end = reader.Position();
    if (!tree) {
        tree = std::make_shared<PropertyTree>();
        tree->AddProperty("", std::move(value));
    }
    return tree;
}

JsonParser::Document JsonParser::Parse(std::string_view text) {
    Document document;
    if (text.empty()) return document;
    Reader reader(text, false);
    reader.ReadTop(0, document.tree, document.value);
    reader.SkipSpace();
    if (reader.Position() < text.size()) reader.Fail(kNotAllowed, reader.Position());
    return document;
}

bool JsonParser::IsValidJson(std::string_view text) {
    if (text.empty()) return false;
    Reader reader(text, true);
    try {
        std::shared_ptr<PropertyTree> tree;
        std::shared_ptr<PropertyLeaf> value;
        reader.ReadTop(0, tree, value);
        reader.SkipSpace();
        return reader.Position() == text.size() && !reader.SawUnquotedToken();
    } catch (const InvalidJsonFormatException&) {
        return false;
    }
}

}  // namespace Veldane::Serialization::Json
