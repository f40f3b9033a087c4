/*
 * Supplies the module table and the build's identity as plain texts. The table is built on the
 * first call and returned by reference, so callers need not copy it; version and identifier are
 * asked of the engine at each call, while the product name is fixed.
 */
#include "sdk/tq_core_modules.h"

#include "engine/core/application.h"
#include "sdk/tq_sdk_version.h"

namespace Quorvel::HyperCasual {

const std::vector<std::pair<std::string, std::string>>& TQCoreModules::Modules() {
    static const std::vector<std::pair<std::string, std::string>> modules = {
        {"com.veldane.core", "1.0.0"},
        {"com.veldane.privacy", "1.0.0"},
        {"com.veldane.crosspromo", "1.0.0"},
        {"com.quorvel.sdk", TQSDKVersion::Version},
    };
    return modules;
}

std::string TQCoreModules::BundleVersion() {
    return engine::Application::Version();
}
std::string TQCoreModules::ProductName() {
    return "Mower";
}
std::string TQCoreModules::ApplicationIdentifier() {
    return engine::Application::Identifier();
}

}  // namespace Quorvel::HyperCasual
