/*
 * Turns a content name into a file under the resources folder and reads it whole. LoadText and
 * Exists both go through Resolve, which refuses unsuitable names before touching the disk and
 * takes the first regular file among the candidates.
 */
#include "engine/core/resources.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/application.h"
#include "engine/core/debug.h"

namespace engine {

namespace {
std::optional<std::filesystem::path> Resolve(std::string_view path) {
    if (!Resources::IsContentName(path)) return std::nullopt;
    std::filesystem::path base =
        Application::ContentPath() / "resources" / std::filesystem::path(std::string{path});
    static const char* extensions[] = {"", ".json", ".txt", ".xml", ".plist", ".bytes"};
    for (const char* ext : extensions) {
        std::filesystem::path candidate = base;
        // Appends instead of replacing an extension: "level.1" is tried as "level.1.json".
        candidate += ext;
        std::error_code ec;
        // With the error_code overload a failed check counts as no match instead of throwing.
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}
}  // namespace

bool Resources::IsContentName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return false;
    // Compares whole path steps, so "a/../b" is refused while "a..b" passes.
    for (const auto& part : std::filesystem::path(std::string(name)))
        if (part == "..") return false;
    return true;
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
    auto file = Resolve(path);
    if (!file) {
        Debug::LogError("Resource not found: " + std::string(path));
        return std::nullopt;
    }
    std::ifstream in(*file, std::ios::binary);
    if (!in) {
        Debug::LogError("Resource could not be read: " + std::string(path));
        return std::nullopt;
    }
    std::ostringstream out;
    out << in.rdbuf();
    // An empty file gives an empty string, which callers can tell from nothing.
    return out.str();
}

bool Resources::Exists(std::string_view path) {
    return Resolve(path).has_value();
}

}  // namespace engine
