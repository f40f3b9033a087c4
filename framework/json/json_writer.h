#pragma once
// Writes property trees as JSON text, and the text helpers the serializer shares.
//
// Compact form: no white space. Objects list their leaves first, then their subtrees; sequential
// trees list their elements in index order. A leaf of kind Number, Boolean or Null is written bare
// when its text is a valid literal of that kind (a Number that holds NaN or an infinity as null),
// Object and Array leaves bare when their text is JSON; every other leaf, untagged ones included,
// as an escaped, quoted text. So whatever a tree holds, the output is valid JSON.
//
// Pretty form: a line break and one tab per level after '{', '[' and ',' and before '}' and ']',
// a space after ':'; empty containers stay "{}" and "[]".
#include <string>
#include <string_view>

#include "framework/json/json_object_type.h"
#include "framework/utilities/property_tree.h"

namespace Veldane::Serialization::Json {

class JsonWriter {
public:
    static std::string Write(const PropertyTree& tree, bool prettyPrint = false);
    static void Write(const PropertyTree& tree, std::string& out);
    static void WriteLeaf(const PropertyLeaf& leaf, std::string& out);
    // The same from a tree's entry, without making its leaf.
    static void WriteLeaf(const PropertyTree::LeafSlot& leaf, std::string& out);

    // '\' and '"' get a backslash; backspace, tab, line feed, form feed and carriage return become
    // \b \t \n \f \r; the other code points below U+0020, U+007F-U+009F, U+00AD, U+0600-U+0604,
    // U+070F, U+17B4, U+17B5, U+200C-U+200F, U+2028-U+202F, U+2060-U+206F, U+FEFF and
    // U+FFF0-U+FFFF become \u and four lower-case hex digits; the rest, '/' included, stays.
    // Malformed UTF-8 is written as \ufffd.
    static std::string Escape(std::string_view text);
    static void AppendEscaped(std::string& out, std::string_view text);
    // '"', the escaped text, '"'.
    static void AppendQuoted(std::string& out, std::string_view text);
    // The text between double quotes, unescaped: the caller escapes first when it must.
    static std::string Enquote(std::string_view text);

    // Compact JSON laid out as above; white space outside quoted texts is dropped first.
    static std::string PrettyPrint(std::string_view json);

private:
    static void WriteScalar(std::string_view text, JsonObjectType type, std::string& out);
};

}  // namespace Veldane::Serialization::Json
