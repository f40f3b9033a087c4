/*
 * Builds the haptics settings from a JSON section, starting from the defaults and overwriting what
 * the section supplies in the right form.
 */
#include "platform/haptics/haptics_settings.h"

#include "platform/simulation/plugin_settings.h"

namespace platform::haptics {

HapticsSettings HapticsSettings::FromJson(const nlohmann::json& section) {
    HapticsSettings settings;
    const simulation::SettingsReader reader(section, "haptics");
    reader.Read("supported", settings.supported);
    if (const auto* clips = reader.Find("failingClips")) {
        // The list is taken whole or not at all: ["a", 3] reports an error and leaves the set
        // empty rather than keeping "a".
        bool valid = clips->is_array();
        if (valid)
            for (const auto& c : *clips) valid = valid && c.is_string();
        if (valid)
            for (const auto& c : *clips) settings.failingClips.insert(c.get<std::string>());
        else
            reader.Error("failingClips", "must be a list of clip names");
    }
    return settings;
}

}  // namespace platform::haptics
