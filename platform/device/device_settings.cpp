/*
 * Reads the device section over the defaults, reporting values of the wrong kind through the
 * settings reader.
 */
#include "platform/device/device_settings.h"

#include "platform/simulation/plugin_settings.h"

namespace platform::device {

DeviceSettings DeviceSettings::FromJson(const nlohmann::json& section) {
    DeviceSettings s;
    simulation::SettingsReader reader(section, "device");
    reader.Read("hmsOnly", s.hmsOnly);
    reader.Read("country", s.country);
    if (const auto* props = reader.Find("systemProperties")) {
        if (props->is_object()) {
            for (auto it = props->begin(); it != props->end(); ++it) {
                // Entries are judged one by one: {"a": "x", "b": 5} keeps "a" and reports
                // "systemProperties.b", without losing the rest.
                if (it.value().is_string())
                    s.systemProperties[it.key()] = it.value().get<std::string>();
                else
                    reader.Error("systemProperties." + it.key(), "must be a text");
            }
        } else {
            reader.Error("systemProperties", "must be an object of texts");
        }
    }
    return s;
}

}  // namespace platform::device
