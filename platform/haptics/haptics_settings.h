#pragma once
// Settings of the simulated haptics library, from the "haptics" section of content/platform.json:
//   "haptics": {
//     "supported": true,       // false: a device without a vibration motor; nothing loads or plays
//     "failingClips": []       // names of clips whose load fails, as a corrupt asset would
//   }
#include <nlohmann/json.hpp>

#include <set>
#include <string>

namespace platform::haptics {

struct HapticsSettings {
    bool supported = true;
    std::set<std::string> failingClips;

    // An absent section gives the defaults; wrong kinds are logged and keep them.
    static HapticsSettings FromJson(const nlohmann::json& section);
};

}  // namespace platform::haptics
