#pragma once
// The publisher's in-house modules in this build with their versions, and the build's own
// identity; reported with crash reports.
#include <string>
#include <utility>
#include <vector>

namespace Quorvel::HyperCasual {

class TQCoreModules {
public:
    // Module identifier and version text, in a fixed order.
    static const std::vector<std::pair<std::string, std::string>>& Modules();
    static std::string BundleVersion();
    static std::string ProductName();
    static std::string ApplicationIdentifier();
};

}  // namespace Quorvel::HyperCasual
