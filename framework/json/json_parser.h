#pragma once
// Reads JSON text into a property tree. Objects become trees, arrays sequential trees whose keys
// are "0", "1", ...; every scalar keeps its text as written (numbers are not converted, so nothing
// is lost) and its JSON kind as the leaf's kind tag. A bare scalar is a `JsonProperty`; a member
// is held as text in its tree's entry until a caller asks for the leaf.
//
// The reader is strict about structure and lenient about one thing only: an unquoted token that
// is not true, false, null or a JSON number is logged ("The value {0} is not a proper unescaped
// value in JSON. This will throw exceptions in future updates") and kept as a string, which older
// configuration relies on. Everything else that is not JSON raises `InvalidJsonFormatException`:
// misplaced punctuation, text that ends early, text after the value, nesting deeper than
// `MaxDepth`, unescaped control characters in a quoted text, and bad escapes. The reader never
// looks past the end of its text.
//
// Text is UTF-8; a leading byte-order mark is skipped. Malformed UTF-8 and unpaired surrogates
// from \u escapes become U+FFFD, so every leaf holds valid UTF-8. Positions in messages are byte
// offsets. A repeated key keeps its last value, as other JSON readers do, at its last position.
//
// A parse allocates per document rather than per node: the trees, their control blocks and their
// member lists come from one `TreeArena`, each list at its final size; a scalar costs nothing of
// its own unless its text is long.
#include <cstddef>
#include <memory>
#include <string_view>

#include "framework/utilities/property_tree.h"

namespace Veldane::Serialization::Json {

class JsonParser {
public:
    static constexpr int MaxDepth = 256;

    // One JSON value read from `start`; `end` receives the offset just past it (text after it is
    // the caller's business). Empty text gives an empty tree. A bare scalar (RFC 8259 allows one
    // at the top) is held as the tree's one property under the empty key.
    static std::shared_ptr<PropertyTree> ParseJsonToPropertyTree(std::string_view text, size_t start,
                                                                 size_t& end);

    // A whole JSON text: exactly one of the two is set, or neither for empty text. Text after the
    // value, other than white space, raises.
    struct Document {
        std::shared_ptr<PropertyTree> tree;
        std::shared_ptr<PropertyLeaf> value;
    };
    static Document Parse(std::string_view text);

    // Whether the text is one strict JSON value (no unquoted tokens); logs nothing.
    static bool IsValidJson(std::string_view text);
    // The JSON number grammar: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    static bool IsJsonNumber(std::string_view text);
};

}  // namespace Veldane::Serialization::Json
