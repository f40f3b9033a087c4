#pragma once
// The device's region as a two-letter code, from the native utility's three-letter country code.
#include <string>
#include <string_view>

#include "engine/core/component.h"

namespace Quorvel::HyperCasual {

class DeviceRegionMechanism : public engine::Component {
public:
    static constexpr const char* kObjectName = "DeviceRegionMechanism";

    // The native country converted; "AFG" when the utility cannot answer.
    std::string GetDeviceLocalization() const;

    // Upper-cases the code and looks it up; a code outside the table gives "AFG". The table keeps
    // two older codes (SCG -> CS, TAJ -> TJ) as the publisher's data has them.
    static std::string ConvertISO3ToISO2(std::string_view code);
};

}  // namespace Quorvel::HyperCasual
