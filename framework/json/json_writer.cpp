/*
 * Turns property trees and leaves into JSON text, appending to a caller's string. Write recurses
 * through a tree and hands leaves to WriteScalar, which decides from the kind tag and the text
 * itself whether a value goes out bare or through AppendQuoted. Sequential trees are first tried
 * in stored order by WriteInIndexOrder and put in order only when that fails. PrettyPrint is a
 * separate pass over finished text and knows nothing of trees.
 */
#include "framework/json/json_writer.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "framework/json/json_object_type.h"
#include "framework/json/json_parser.h"
#include "framework/json/json_property.h"
#include "framework/json/tree_members.h"
#include "framework/utilities/utf8.h"

namespace Veldane::Serialization::Json {

namespace {

bool NeedsUnicodeEscape(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0xAD || (cp >= 0x600 && cp <= 0x604) ||
           cp == 0x70F || cp == 0x17B4 || cp == 0x17B5 || (cp >= 0x200C && cp <= 0x200F) ||
           (cp >= 0x2028 && cp <= 0x202F) || (cp >= 0x2060 && cp <= 0x206F) || cp == 0xFEFF ||
           (cp >= 0xFFF0 && cp <= 0xFFFF);
}

// The end of the run from `at` of bytes written as they are, eight at a time: printable ASCII
// other than '"' and '\\' (0x7F is escaped). The byte loop of the caller finishes the tail.
size_t PlainRun(std::string_view s, size_t at) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    // The lowest byte of the word is the first character only on a little-endian machine.
    // Elsewhere the loop is left out and the caller's byte loop does all the work.
    if constexpr (std::endian::native == std::endian::little) {
        while (at + 8 <= s.size()) {
            uint64_t v;
            std::memcpy(&v, s.data() + at, 8);
            // The XOR turns a matching byte into zero, and subtracting one from a zero byte sets
            // its high bit, which the mask keeps. The same subtraction with 0x20 flags control
            // characters, and v itself flags bytes from 0x80 up.
            const uint64_t quote = v ^ (kOnes * '"');
            const uint64_t slash = v ^ (kOnes * '\\');
            const uint64_t del = v ^ (kOnes * 0x7F);
            const uint64_t special = (((v - kOnes * 0x20) & ~v) | ((quote - kOnes) & ~quote) |
                                      ((slash - kOnes) & ~slash) | ((del - kOnes) & ~del) | v) &
                                     kHigh;
            // Each test is exact up to its first hit, so the lowest flagged byte is the first one.
            if (special) return at + static_cast<size_t>(std::countr_zero(special)) / 8;
            at += 8;
        }
    }
    return at;
}

void AppendUnicodeEscape(std::string& out, char32_t unit) {
    static constexpr char kHex[] = "0123456789abcdef";
    char buffer[6] = {'\\',
                      'u',
                      kHex[(unit >> 12) & 0xF],
                      kHex[(unit >> 8) & 0xF],
                      kHex[(unit >> 4) & 0xF],
                      kHex[unit & 0xF]};
    out.append(buffer, sizeof buffer);
}

// An array as the reader builds it: each list in index order and together exactly "0".."n-1".
// Both lists are walked as stored, with no sorting; false (output partly written) for any other
// layout, which the caller then writes the general way.
bool WriteInIndexOrder(const PropertyTree& tree, std::string& out);

void Indent(std::string& out, int level) {
    out += '\n';
    out.append(static_cast<size_t>(level > 0 ? level : 0), '\t');
}

}  // namespace

// Alternates between copying a run of plain bytes in one append and dealing with the one character
// that ended it. Each pass either moves i forward or leaves the loop, so the text may hold
// anything, including zero bytes.
void JsonWriter::AppendEscaped(std::string& out, std::string_view s) {
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const size_t run = i;
        i = PlainRun(s, i);
        while (i < n) {
            const auto c = static_cast<unsigned char>(s[i]);
            if (c < 0x20 || c == '"' || c == '\\' || c >= 0x7F) break;
            ++i;
        }
        out.append(s.data() + run, i - run);
        if (i >= n) break;
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            switch (c) {
                case '"':
                    out += "\\\"";
                    break;
                case '\\':
                    out += "\\\\";
                    break;
                case '\b':
                    out += "\\b";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\f':
                    out += "\\f";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                // Control characters without a short form, and 0x7F, land here.
                default:
                    AppendUnicodeEscape(out, c);
                    break;
            }
            ++i;
            continue;
        }
        size_t next = i;
        char32_t cp;
        if (!Utility::Utf8::Decode(s, next, cp)) {
            // Only the failing byte is skipped and decoding starts again at the next one, so a
            // broken sequence may give several replacement escapes.
            AppendUnicodeEscape(out, 0xFFFD);
            ++i;
            continue;
        }
        if (NeedsUnicodeEscape(cp)) {
            AppendUnicodeEscape(out, cp);
        } else {
            out.append(s.data() + i, next - i);
        }
        i = next;
    }
}

std::string JsonWriter::Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendEscaped(out, text);
    return out;
}

void JsonWriter::AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    AppendEscaped(out, text);
    out += '"';
}

std::string JsonWriter::Enquote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    out += text;
    out += '"';
    return out;
}

void JsonWriter::WriteLeaf(const PropertyLeaf& leaf, std::string& out) {
    WriteScalar(leaf.Value(), JsonProperty::ObjectTypeOf(leaf), out);
}

void JsonWriter::WriteLeaf(const PropertyTree::LeafSlot& leaf, std::string& out) {
    WriteScalar(leaf.Text(), JsonProperty::ObjectTypeOf(leaf.Kind()), out);
}

// Leaving the switch by break means the text is quoted, which is the fallback whenever it does not
// fit its kind: a Number leaf holding 007 goes out as "007", while 1.50 stays bare with its digits
// as they are. A Null leaf's text is ignored. Object and Array leaves carry ready JSON, which goes
// in unquoted if it is valid.
void JsonWriter::WriteScalar(std::string_view text, JsonObjectType type, std::string& out) {
    switch (type) {
        case JsonObjectType::String:
            break;
        case JsonObjectType::Number:
            if (JsonParser::IsJsonNumber(text)) {
                out += text;
                return;
            }
            if (text == "NaN" || text == "Infinity" || text == "-Infinity") {
                out += "null";
                return;
            }
            break;
        case JsonObjectType::Boolean:
            if (text == "true" || text == "false") {
                out += text;
                return;
            }
            break;
        case JsonObjectType::Null:
            out += "null";
            return;
        case JsonObjectType::Object:
        case JsonObjectType::Array:
            if (JsonParser::IsValidJson(text)) {
                out += text;
                return;
            }
            break;
    }
    AppendQuoted(out, text);
}

namespace {

// Merges the two lists by comparing their next key with the text of i. Leaves "0", "2" and subtree
// "1" give leaf, subtree, leaf; leaves stored as "1", "0" fail at once. Each step uses up one
// member and the loop runs once per member, so success leaves none over.
bool WriteInIndexOrder(const PropertyTree& tree, std::string& out) {
    const auto& leaves = tree.Properties();
    const auto& subtrees = tree.PropertyTrees();
    const size_t count = leaves.size() + subtrees.size();
    size_t leaf = 0;
    size_t subtree = 0;
    // Room for the 20 digits of the largest 64-bit index.
    char digits[24];
    for (size_t i = 0; i < count; ++i) {
        const auto end = std::to_chars(digits, digits + sizeof digits, i).ptr;
        const std::string_view key(digits, static_cast<size_t>(end - digits));
        if (i) out += ',';
        if (leaf < leaves.size() && leaves[leaf].key == key) {
            JsonWriter::WriteLeaf(leaves[leaf++].value, out);
        } else if (subtree < subtrees.size() && subtrees[subtree].key == key) {
            JsonWriter::Write(*subtrees[subtree++].value, out);
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

void JsonWriter::Write(const PropertyTree& tree, std::string& out) {
    bool first = true;
    if (!tree.HasSequentialLayout()) {
        // Objects need no reordering: walk the two lists as they are.
        out += '{';
        // Leaves come before subtrees whatever the source order was: {"a":{},"b":1} is written
        // with b first.
        for (const auto& p : tree.Properties()) {
            if (!first) out += ',';
            first = false;
            AppendQuoted(out, p.key);
            out += ':';
            WriteLeaf(p.value, out);
        }
        for (const auto& t : tree.PropertyTrees()) {
            if (!first) out += ',';
            first = false;
            AppendQuoted(out, t.key);
            out += ':';
            Write(*t.value, out);
        }
        out += '}';
        return;
    }
    out += '[';
    const size_t start = out.size();
    if (WriteInIndexOrder(tree, out)) {
        out += ']';
        return;
    }
    // Drops what the failed attempt wrote but keeps the opening bracket, as start was taken just
    // after it.
    out.resize(start);
    for (const TreeMember& member : MembersInOrder(tree, true)) {
        if (!first) out += ',';
        first = false;
        if (member.leaf) {
            WriteLeaf(*member.leaf, out);
        } else {
            Write(**member.tree, out);
        }
    }
    out += ']';
}

std::string JsonWriter::Write(const PropertyTree& tree, bool prettyPrint) {
    std::string out;
    Write(tree, out);
    return prettyPrint ? PrettyPrint(out) : out;
}

// Lays out text that is already JSON and does not check it. {"a":[]} becomes an opening brace,
// then a tab-indented "a": [], then the closing brace on its own line.
std::string JsonWriter::PrettyPrint(std::string_view json) {
    std::string out;
    out.reserve(json.size() + json.size() / 4);
    int level = 0;
    const size_t n = json.size();
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    for (size_t i = 0; i < n; ++i) {
        const char c = json[i];
        if (c == '"') {
            // Copy the quoted text whole, escapes included.
            size_t end = i + 1;
            while (end < n && json[end] != '"') end += json[end] == '\\' ? 2 : 1;
            end = end < n ? end + 1 : n;
            out.append(json.substr(i, end - i));
            // end lies just past the closing quote; the loop's own ++i makes up the step taken
            // back.
            i = end - 1;
            continue;
        }
        if (isSpace(c)) continue;
        switch (c) {
            case '{':
            case '[': {
                size_t next = i + 1;
                while (next < n && isSpace(json[next])) ++next;
                const char close = c == '{' ? '}' : ']';
                out += c;
                // An empty container stays on one line. Moving i to its closer keeps the closer
                // from lowering a level that was not raised.
                if (next < n && json[next] == close) {
                    out += close;
                    i = next;
                } else {
                    Indent(out, ++level);
                }
                break;
            }
            case '}':
            case ']':
                Indent(out, --level);
                out += c;
                break;
            case ',':
                out += ',';
                Indent(out, level);
                break;
            case ':':
                out += ": ";
                break;
            default:
                out += c;
                break;
        }
    }
    return out;
}

}  // namespace Veldane::Serialization::Json
