#pragma once
// Loading the built-in configuration, checking it against the build digest, and applying and
// storing patches. A permanent patch is kept on the device with its counter-patch (the values it
// replaced), so a newer patch can first undo the older one; both are discarded when the built-in
// configuration changes.
#include <memory>
#include <string>
#include <string_view>

#include "framework/core/config/config.h"
#include "framework/utilities/file_utility.h"

namespace Veldane::Config {

class ConfigTools {
public:
    static constexpr std::string_view RelativeConfigPath = "Core/config.json";
    static constexpr std::string_view LastPatchFilename = "lastPatch.json";
    static constexpr std::string_view LastCounterPatchFilename = "lastCounterPatch.json";
    static constexpr std::string_view PatchedConfigHashKey = "Core_PatchedConfigHash";
    static constexpr std::string_view LastPatchIdKey = "Core_LastPatchId";
    static constexpr Utility::TargetDirectory ConfigTargetDirectory =
        Utility::TargetDirectory::PersistentDataPath;

    static std::shared_ptr<Config> LoadConfig() { return LoadConfig(false); }
    static std::shared_ptr<Config> LoadConfig(bool forceReload);
    static std::shared_ptr<Config> LoadConfigFromFile();
    static void ResetConfigCache();

    static void ApplyPatch(std::string_view patchText, bool permanent);
    static std::string GetChecksum(std::string_view text);

    // Why `config` cannot start the framework (a node the start needs is missing or not an object),
    // empty when it can.
    static std::string StartProblem(const PropertyTree& config);
    // Why the built-in configuration cannot be used (missing, empty, unreadable, wrongly shaped),
    // empty when it can. The program checks it before its first frame and stops when it cannot.
    static std::string BuiltInConfigProblem();

    // Whether the built-in text matched the build digest at the last load.
    static bool IsConfigFileUnchanged();
    static bool IsHashValid() { return IsConfigFileUnchanged(); }
    // The digest recorded at build time.
    static std::string_view BuildHash();

    // The counter-patch of `patch`: its keys, with the values of `base` (else `current`, else null).
    static std::shared_ptr<PropertyTree> ThreeWayMerge(const PropertyTree& patch, const PropertyTree* base,
                                                       const PropertyTree* current);

private:
    static std::shared_ptr<Config> BuildFromText(const std::string& text);
    // Whether a stored patch was merged into `config`.
    static bool ApplyStoredPatch(Config& config);
    static void DiscardStoredPatch();
    static bool StorePatch(const PropertyTree& counterPatch, std::string_view patchText,
                           const std::string& id);
};

}  // namespace Veldane::Config
