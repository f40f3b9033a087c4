#pragma once
// Built-in text resources by path (e.g. "Core/config"), read from content/resources/. The path
// is a resource name, never a file path: absolute paths and ".." are refused.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Resources {
public:
    // The exact bytes of the resource, trying the name as given and then with the extensions
    // ".json", ".txt", ".xml", ".plist", ".bytes"; nothing (and a logged error) when missing.
    static std::optional<std::string> LoadText(std::string_view path);
    static bool Exists(std::string_view path);
    // A name under one of the content folders: relative, with '/' separators, no ".." step, no
    // backslash or NUL. Content names come from content files, so they must not reach outside.
    static bool IsContentName(std::string_view name);
};

}  // namespace engine
