/*
 * Turns the plugin's settings section and its values file into RemoteConfigSettings and an ordered
 * list of key and text pairs. FromJson starts from the defaults and overwrites only what the
 * section validly gives. LoadRemoteValues reads the whole file and passes its text to
 * ParseRemoteValues; an unreadable file or an unsuitable value is logged, not thrown.
 */
#include "platform/remoteconfig/remote_config_settings.h"

#include <fstream>
#include <sstream>

#include "engine/core/debug.h"
#include "engine/core/json_reader.h"
#include "engine/core/log_text.h"
#include "platform/simulation/plugin_settings.h"

namespace platform::remoteconfig {

RemoteConfigSettings RemoteConfigSettings::FromJson(const nlohmann::json& section) {
    RemoteConfigSettings s;
    simulation::SettingsReader reader(section, "remoteConfig");
    std::string file;
    reader.Read("valuesFile", file);
    // An empty "valuesFile" counts as not given, so the default file name stays.
    if (!file.empty()) s.valuesFile = file;
    reader.Read("initialize", s.initialize);
    reader.Read("fetch", s.fetch);
    reader.ReadSeconds("latencySeconds", s.latencySeconds);
    // A reply that is not a string, such as 3, matches neither text and is reported like an
    // unknown word.
    if (const auto* reply = reader.Find("reply")) {
        if (*reply == "list")
            s.reply = Reply::List;
        else if (*reply == "json")
            s.reply = Reply::Json;
        else
            reader.Error("reply", "must be \"list\" or \"json\"");
    }
    return s;
}

RemoteValues ParseRemoteValues(const std::string& text, const std::string& origin) {
    RemoteValues values;
    auto json = engine::JsonReader::Parse(text);
    if (json.is_discarded() || !json.is_object()) {
        engine::Debug::LogError("Remote configuration values in " + origin +
                                " are not a JSON object; serving no values");
        return values;
    }
    for (auto it = json.begin(); it != json.end(); ++it) {
        const auto& v = it.value();
        // Texts are taken with get because dump would keep the JSON quotes: "hi" gives hi, 5 gives
        // 5 and true gives true. A null, list or object is skipped without losing the other keys.
        if (v.is_string())
            values.emplace_back(it.key(), v.get<std::string>());
        else if (v.is_number() || v.is_boolean())
            values.emplace_back(it.key(), v.dump());
        else
            engine::Debug::LogError("Remote configuration value " + engine::LogText::Quote(it.key()) +
                                    " in " + origin + " must be a text, a number or a boolean; left out");
    }
    return values;
}

RemoteValues LoadRemoteValues(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        engine::Debug::LogError("Remote configuration values file " + file.string() +
                                " cannot be read; serving no values");
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseRemoteValues(text.str(), file.string());
}

}  // namespace platform::remoteconfig
