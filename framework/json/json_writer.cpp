#include "framework/json/json_writer.h"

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

void Indent(std::string& out, int level) {
    out += '\n';
    out.append(static_cast<size_t>(level > 0 ? level : 0), '\t');
}

}  // namespace

void JsonWriter::AppendEscaped(std::string& out, std::string_view s) {
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const size_t run = i;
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
    const std::string& text = leaf.Value();
    switch (JsonProperty::ObjectTypeOf(leaf)) {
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

void JsonWriter::Write(const PropertyTree& tree, std::string& out) {
    bool first = true;
    if (!tree.HasSequentialLayout()) {
        // Objects need no reordering: walk the two lists as they are.
        out += '{';
        for (const auto& p : tree.Properties()) {
            if (!first) out += ',';
            first = false;
            AppendQuoted(out, p.key);
            out += ':';
            WriteLeaf(*p.value, out);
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
    for (const TreeMember& member : MembersInOrder(tree, true)) {
        if (!first) out += ',';
        first = false;
        if (member.leaf) {
            WriteLeaf(**member.leaf, out);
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
