#pragma once
// The simulated phone's facts that the publisher's device-utility plugin reports, from the
// "device" section of content/platform.json (installed packages and display metrics are the
// player activity's, in its "activity" section):
//   "device": {
//     "hmsOnly": false,                 // a phone without the store's services
//     "country": "USA",                 // ISO 3166-1 alpha-3, as the plugin reports it
//     "systemProperties": { "ro.product.brand": "desktop" }
//   }
#include <nlohmann/json.hpp>

#include <map>
#include <string>

namespace platform::device {

struct DeviceSettings {
    bool hmsOnly = false;
    std::string country = "USA";
    std::map<std::string, std::string> systemProperties;

    static DeviceSettings FromJson(const nlohmann::json& section);
};

}  // namespace platform::device
