#pragma once
// The haptics library's built-in patterns. The game pairs each with an authored clip; the name
// is what the simulated device logs and what settings and clip files call it.
#include <optional>
#include <string_view>

namespace platform::haptics {

enum class HapticPreset {
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
    RigidImpact = 7,
    SoftImpact = 8,
};

std::string_view HapticPresetName(HapticPreset preset);
// The exact member name ("SoftImpact"); anything else is nothing.
std::optional<HapticPreset> ParseHapticPreset(std::string_view name);

}  // namespace platform::haptics
