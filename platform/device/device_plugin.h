#pragma once
// The simulated device-utility plugin of the publisher, "com.vrl.ubrixandroidnative.Utils": its
// static `instance` gives the utility object with `IsHmsOnly`, `GetAndroidSystemProperty(name)`
// (the empty text for an unknown property) and `getISOCountry` (ISO 3166-1 alpha-3). The
// answers are synchronous, as the real calls are. Every call is recorded.
#include <functional>

#include "platform/device/device_settings.h"
#include "platform/simulation/call_log.h"

namespace platform::device {

class DevicePlugin {
public:
    static constexpr const char* kUtilsClassName = "com.vrl.ubrixandroidnative.Utils";

    static void Install(const DeviceSettings& settings);
    static void Uninstall();
    static void Configure(const std::function<void(DeviceSettings&)>& change);
    static DeviceSettings Settings();

    static simulation::CallLog& Calls();
};

}  // namespace platform::device
