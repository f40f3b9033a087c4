#pragma once
// Fetching the device's advertising identifier for the promotion server, with the log lines both
// the connector and the display events use. The identifier itself is never logged.
#include <string>

#include "engine/core/task.h"

namespace Veldane::CrossPromo::Zelt {

inline constexpr const char* kDefaultIdfa = "00000000-0000-0000-0000-000000000000";

class AdvertisingIdentifierFetch {
public:
    // The identifier, or the all-zero one when there is no service, the platform has none, it
    // reported an error, or it did not answer in time. Raises what the service raises.
    static engine::Task<std::string> FetchAsync();
};

}  // namespace Veldane::CrossPromo::Zelt
