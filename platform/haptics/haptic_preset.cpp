/*
 * Maps presets to their names and back through one table, so both directions agree.
 */
#include "platform/haptics/haptic_preset.h"

#include <array>
#include <utility>

namespace platform::haptics {

namespace {
// A new preset needs a row here and a larger array size; without a row it is named "Unknown" and
// its own name does not parse.
constexpr std::array<std::pair<HapticPreset, std::string_view>, 9> kNames{{
    {HapticPreset::Selection, "Selection"},
    {HapticPreset::Success, "Success"},
    {HapticPreset::Warning, "Warning"},
    {HapticPreset::Failure, "Failure"},
    {HapticPreset::LightImpact, "LightImpact"},
    {HapticPreset::MediumImpact, "MediumImpact"},
    {HapticPreset::HeavyImpact, "HeavyImpact"},
    {HapticPreset::RigidImpact, "RigidImpact"},
    {HapticPreset::SoftImpact, "SoftImpact"},
}};
}  // namespace

std::string_view HapticPresetName(HapticPreset preset) {
    for (const auto& [p, name] : kNames)
        if (p == preset) return name;
    return "Unknown";
}

// Case matters, and "Unknown" gives nothing, so the fallback name does not parse back.
std::optional<HapticPreset> ParseHapticPreset(std::string_view name) {
    for (const auto& [p, n] : kNames)
        if (n == name) return p;
    return std::nullopt;
}

}  // namespace platform::haptics
