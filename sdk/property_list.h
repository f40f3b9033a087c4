#pragma once
// The XML property lists the SDK's local configuration is written in. A dictionary's values are
// kept in their text form: texts, integers, reals and dates as written (trimmed), the booleans
// as "True" and "False"; nested arrays and dictionaries have no text form and are left out with
// a warning. A key given twice keeps its last value.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Quorvel::HyperCasual {

class PropertyList {
public:
    using Dictionary = std::map<std::string, std::string>;

    // The root dictionary; nothing (with a logged error naming `origin`) when the text is not a
    // property list or its root is something else.
    static std::optional<Dictionary> ReadDictionary(std::string_view xml, std::string_view origin);
};

}  // namespace Quorvel::HyperCasual
