#pragma once
// The SDK's version, with the tag of the ad mediation build it ships with.

namespace Quorvel::HyperCasual {

struct TQSDKVersion {
    static constexpr const char* Version = "1.33.1-AL";
};

}  // namespace Quorvel::HyperCasual
