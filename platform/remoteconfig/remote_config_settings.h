#pragma once
// Settings of the simulated remote-configuration plugin, from the "remoteConfig" section of
// content/platform.json:
//   "remoteConfig": {
//     "valuesFile": "remote_config.json",  // relative to the content directory, or absolute
//     "initialize": "succeed",              // "succeed", "fail" or "silent"
//     "fetch": "succeed",
//     "latencySeconds": 0.5,
//     "reply": "list"                       // "list": OnFetchSucceeded; "json": ConfigJsonReceiver
//   }
// The values file holds one JSON object of key to value; texts are served as they are, numbers
// and booleans as their JSON text, anything else is logged and left out.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/simulation/answer_mode.h"

namespace platform::remoteconfig {

using simulation::AnswerMode;
// Ordered, and duplicates allowed: the plugin hands over what the service sent.
using RemoteValues = std::vector<std::pair<std::string, std::string>>;

struct RemoteConfigSettings {
    enum class Reply { List, Json };

    std::filesystem::path valuesFile = "remote_config.json";
    AnswerMode initialize = AnswerMode::Succeed;
    AnswerMode fetch = AnswerMode::Succeed;
    double latencySeconds = 0.5;
    Reply reply = Reply::List;

    static RemoteConfigSettings FromJson(const nlohmann::json& section);
};

// The values of a values file; a missing or malformed file is logged and gives none.
RemoteValues LoadRemoteValues(const std::filesystem::path& file);
// The same from JSON text; `origin` names it in error messages.
RemoteValues ParseRemoteValues(const std::string& text, const std::string& origin);

}  // namespace platform::remoteconfig
