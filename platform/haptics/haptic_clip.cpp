/*
 * Turns a clip name into an in-memory clip by reading one file under the content folder. The name
 * is checked before it becomes part of a path, then the file's existence and size, and only then
 * are its bytes read. Each check that fails logs an error and ends the load with nothing.
 */
#include "platform/haptics/haptic_clip.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/core/log_text.h"

namespace platform::haptics {

namespace {
// One file name under the clip folder: no separators, no parent steps, nothing hidden.
bool IsPlainName(std::string_view name) {
    if (name.empty() || name.front() == '.') return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}
}  // namespace

std::optional<HapticClip> HapticClip::FromContent(std::string_view name) {
    if (!IsPlainName(name)) {
        engine::Debug::LogError("Haptics: '" + engine::LogText::Cut(name) + "' is not a haptic clip name");
        return std::nullopt;
    }
    const auto path = engine::Application::ContentPath() / "haptics" / (std::string(name) + ".haptic");
    std::error_code ec;
    // The error_code overload reports a missing file through ec instead of throwing. The test
    // below looks at ec first, because the second call reuses it and would overwrite the result.
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || !std::filesystem::is_regular_file(path, ec)) {
        engine::Debug::LogError("Haptics: no haptic clip named '" + std::string(name) + "' (" +
                                path.string() + ")");
        return std::nullopt;
    }
    // Checked before reading so that an oversized file is not pulled into memory; exactly
    // 1,048,576 bytes still passes.
    if (size > kMaxBytes) {
        engine::Debug::LogError("Haptics: the haptic clip '" + std::string(name) + "' is too large (" +
                                std::to_string(size) + " bytes)");
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
        engine::Debug::LogError("Haptics: the haptic clip '" + std::string(name) + "' could not be read");
        return std::nullopt;
    }
    return HapticClip{std::string(name), std::move(data)};
}

}  // namespace platform::haptics
