#pragma once
// An authored haptic clip: a name and the pattern data the library plays (a JSON object, as the
// library's clip files are). The data is checked when the clip is loaded into the library, not
// here, so a bad file is reported where the game would notice it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform::haptics {

struct HapticClip {
    std::string name;
    std::string data;

    // Clip files are small pattern descriptions; anything larger is a mistake or hostile.
    static constexpr std::size_t kMaxBytes = 1u << 20;

    // content/haptics/<name>.haptic; nothing (and a logged error) when the name is not a plain
    // name or the file is missing, unreadable or too large.
    static std::optional<HapticClip> FromContent(std::string_view name);
};

}  // namespace platform::haptics
