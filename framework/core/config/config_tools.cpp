/*
 * Loads the built-in JSON configuration, lays the patch stored on the device over it and caches
 * the result. ApplyPatch parses incoming text, saves it with a counter-patch when it is permanent,
 * and updates the cached config in place so that live nodes change too. A stored patch counts only
 * while the build hash saved beside it equals the current one; otherwise the next load discards
 * it. The two patch files and the two PlayerPrefs keys describe one patch and have to be changed
 * together.
 */
#include "framework/core/config/config_tools.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "engine/core/debug.h"
#include "engine/core/resources.h"
#include "engine/prefs/player_prefs.h"
#include "framework/core/config/config_hash.h"
#include "framework/json/json.h"
#include "framework/json/json_object_type.h"
#include "framework/logging/log.h"
#include "framework/utilities/cryptography_utility.h"

namespace Veldane::Config {

using Utility::CryptographyUtility;
using Utility::FileUtility;

namespace {

std::shared_ptr<Config> cachedConfig;
// Set on each load from the built-in text; false before the first load and when that text is
// missing or empty.
bool configFileUnchanged = false;

constexpr std::string_view kNull = "null";

void Info(const std::string& text) {
    if (Log::IsCreated())
        Log::Info(text);
    else
        engine::Debug::Log(text);
}
void Warning(const std::string& text) {
    if (Log::IsCreated())
        Log::Warning(text);
    else
        engine::Debug::LogWarning(text);
}
void Error(const std::string& text) {
    if (Log::IsCreated())
        Log::Error(text);
    else
        engine::Debug::LogError(text);
}

// Tagged so the writer puts a JSON null, not the text "null".
std::shared_ptr<PropertyLeaf> NullLeaf() {
    return std::make_shared<PropertyLeaf>(std::string(kNull),
                                          static_cast<uint8_t>(Serialization::Json::JsonObjectType::Null));
}

// The reader is lenient and hands back bare scalars and arrays; a patch is always an object.
bool IsPatchObject(const std::shared_ptr<PropertyTree>& tree) {
    // Refuses null, a sequential layout and a leaf under the empty key, so an object with a
    // property named "" is turned away as well.
    return tree && !tree->HasSequentialLayout() && !tree->ContainsPropertyKey("");
}

bool PatchFileExists() {
    return FileUtility::FileExists(ConfigTools::LastPatchFilename, ConfigTools::ConfigTargetDirectory);
}

// A missing file reads as empty text, which both callers treat as a damaged one.
std::string ReadPatchFile(std::string_view name) {
    return FileUtility::ReadTextFile(name, ConfigTools::ConfigTargetDirectory).value_or(std::string());
}

// Written beside the target and renamed over it, so a killed process leaves the old file or the
// new one, never half of one.
bool WriteAtomically(std::string_view name, std::string_view text) {
    // The temporary file shares the target's directory because a rename can replace a file in one
    // step only within one file system.
    const std::string temporary = std::string(name) + ".tmp";
    if (!FileUtility::WriteTextFile(temporary, text, ConfigTools::ConfigTargetDirectory)) return false;
    std::error_code error;
    std::filesystem::rename(FileUtility::GetGlobalPathToFile(temporary, ConfigTools::ConfigTargetDirectory),
                            FileUtility::GetGlobalPathToFile(name, ConfigTools::ConfigTargetDirectory),
                            error);
    if (error) {
        // The target still has its old content here; only the leftover is removed.
        FileUtility::DeleteFile(temporary, ConfigTools::ConfigTargetDirectory);
        return false;
    }
    return true;
}

bool PatchIsCurrent() {
    return engine::PlayerPrefs::GetString(ConfigTools::PatchedConfigHashKey) == ConfigTools::BuildHash();
}

}  // namespace

std::string_view ConfigTools::BuildHash() {
    return Data::Config::ConfigHash::HashValue;
}

bool ConfigTools::IsConfigFileUnchanged() {
    return configFileUnchanged;
}

std::string ConfigTools::GetChecksum(std::string_view text) {
    return CryptographyUtility::MD5(text);
}

void ConfigTools::ResetConfigCache() {
    cachedConfig.reset();
}

// A forced reload builds a new Config object. Holders of the old pointer keep the old values, and
// nodes taken from it no longer receive patches.
std::shared_ptr<Config> ConfigTools::LoadConfig(bool forceReload) {
    if (cachedConfig && !forceReload) return cachedConfig;
    return LoadConfigFromFile();
}

namespace {

// The nodes without which the start never gets going: the facade that starts the services and the
// consent the first screen waits for.
constexpr std::string_view kStartNodes[] = {"servicesFacade", "consent"};

std::optional<std::string> BuiltInText() {
    std::string_view resource = ConfigTools::RelativeConfigPath;
    // The resource is looked up without its extension: "Core/config.json" becomes "Core/config".
    resource.remove_suffix(std::string_view(".json").size());
    // Missing and empty stay distinct, as nullopt and an empty string, because
    // BuiltInConfigProblem reports them separately.
    if (!engine::Resources::Exists(resource)) return std::nullopt;
    return engine::Resources::LoadText(resource);
}

}  // namespace

// Stops at the first node that fails. A node set to null fails too, since a leaf is not a subtree.
std::string ConfigTools::StartProblem(const PropertyTree& config) {
    for (std::string_view node : kStartNodes)
        if (!config.ContainsPropertyTreeKey(node))
            return "\"" + std::string(node) + "\" is missing or not an object";
    return {};
}

// Each check relies on the one before it: parsing needs text, and StartProblem needs an object. A
// stored patch plays no part in the answer.
std::string ConfigTools::BuiltInConfigProblem() {
    std::optional<std::string> text = BuiltInText();
    if (!text) return "the file is missing";
    if (text->empty()) return "the file is empty";
    std::shared_ptr<PropertyTree> tree;
    try {
        tree = Json::GetPropertyTreeFromJson(*text);
    } catch (const std::exception& error) {
        return std::string("it is not valid JSON: ") + error.what();
    }
    if (!IsPatchObject(tree)) return "it is not a JSON object";
    return StartProblem(*tree);
}

std::shared_ptr<Config> ConfigTools::LoadConfigFromFile() {
    std::optional<std::string> text = BuiltInText();
    if (!text || text->empty()) {
        Warning("Local config not found");
        configFileUnchanged = false;
        // The empty config is cached as well, so later LoadConfig calls return it without trying
        // again, and no stored patch is applied to it.
        cachedConfig = std::make_shared<Config>();
        return cachedConfig;
    }
    // Taken over the raw text before any patch is merged, so it describes the built-in file alone.
    configFileUnchanged = GetChecksum(*text) == BuildHash();
    cachedConfig = BuildFromText(*text);
    return cachedConfig;
}

std::shared_ptr<Config> ConfigTools::BuildFromText(const std::string& text) {
    std::shared_ptr<PropertyTree> tree;
    try {
        tree = Json::GetPropertyTreeFromJson(text);
    } catch (const std::exception& error) {
        // The program refuses to start on it (BuiltInConfigProblem); a caller here gets no values.
        Error(std::string("Corrupted config file. Check config.json. ") + error.what());
        return std::make_shared<Config>();
    }
    auto config = std::make_shared<Config>(*tree);
    // Without a merged patch there is nothing to roll back, so the built-in config is returned
    // even if it could not start.
    if (!ApplyStoredPatch(*config)) return config;
    // A patch that removes what the start needs would hold every later launch on the boot screen.
    if (std::string problem = StartProblem(*config); !problem.empty() && StartProblem(*tree).empty()) {
        // The patch is blamed only when the built-in tree passes the same check; if that tree
        // fails by itself, dropping the patch would not help.
        Error("Stored config patch was discarded because the patched configuration cannot start (" + problem +
              "); using the built-in configuration");
        DiscardStoredPatch();
        // A rebuild is needed because the patch has already been merged into the first object.
        config = std::make_shared<Config>(*tree);
    }
    return config;
}

void ConfigTools::DiscardStoredPatch() {
    engine::PlayerPrefs::Batch discard;
    // Emptying the keys lets ApplyPatch accept the same text again even if deleting its file
    // fails.
    engine::PlayerPrefs::SetString(PatchedConfigHashKey, "");
    engine::PlayerPrefs::SetString(LastPatchIdKey, "");
    FileUtility::DeleteFile(LastPatchFilename, ConfigTargetDirectory);
    FileUtility::DeleteFile(LastCounterPatchFilename, ConfigTargetDirectory);
}

// When this returns false, config is unchanged: parsing and the shape check are finished before
// the merge begins.
bool ConfigTools::ApplyStoredPatch(Config& config) {
    if (!PatchFileExists()) return false;
    if (!PatchIsCurrent()) {
        // The counter-patch holds values of the configuration it was made against, so it cannot
        // undo anything under another build hash.
        DiscardStoredPatch();
        return false;
    }
    const std::string patchText = ReadPatchFile(LastPatchFilename);
    std::shared_ptr<PropertyTree> patch;
    try {
        // A stored patch is never empty: an empty file was cut short while being written.
        if (patchText.empty()) throw std::runtime_error("the file is empty");
        patch = Json::GetPropertyTreeFromJson(patchText);
        if (!IsPatchObject(patch)) throw std::runtime_error("the patch is not a JSON object");
    } catch (const std::exception& error) {
        // A torn or tampered file must not keep the game from starting: fall back to built-in values.
        Error(std::string("Stored config patch is corrupt and was discarded: ") + error.what());
        DiscardStoredPatch();
        return false;
    }
    config.Update(*patch);
    return true;
}

bool ConfigTools::StorePatch(const PropertyTree& counterPatch, std::string_view patchText,
                             const std::string& id) {
    // The counter-patch goes first: a patch on disk without its counter-patch would block merges.
    if (!WriteAtomically(LastCounterPatchFilename, Json::GetJsonFromPropertyTree(counterPatch)) ||
        !WriteAtomically(LastPatchFilename, patchText)) {
        Error("Could not save patch on the disk because of I/O Exception");
        return false;
    }
    // The keys follow the files. If a write fails, the previous id remains, and a retry with the
    // new text is not mistaken for a patch already applied.
    engine::PlayerPrefs::Batch keys;
    engine::PlayerPrefs::SetString(LastPatchIdKey, id);
    engine::PlayerPrefs::SetString(PatchedConfigHashKey, BuildHash());
    return true;
}

// With permanent false, files and keys stay as they are, so the next launch starts without this
// patch. LoadConfig comes first because a first load merges the stored patch, or discards an
// outdated one, before the files are examined below.
void ConfigTools::ApplyPatch(std::string_view patchText, bool permanent) {
    std::shared_ptr<Config> config = LoadConfig();
    const std::string id = GetChecksum(patchText);
    const std::string lastId = engine::PlayerPrefs::GetString(LastPatchIdKey);
    // The id alone is not enough: without its file the patch would be gone at the next launch.
    // Temporary patches store no id, so repeating one applies it again.
    if (!lastId.empty() && lastId == id && PatchFileExists()) {
        Info("New patch is identical to currently applied one");
        return;
    }
    std::shared_ptr<PropertyTree> patch;
    try {
        patch = Json::GetPropertyTreeFromJson(patchText);
        if (!IsPatchObject(patch)) throw std::runtime_error("the patch is not a JSON object");
    } catch (const std::exception& error) {
        Error(std::string("Unable to apply patch. Invalid json format. Details in exception:\n") +
              error.what());
        return;
    }

    // A stored patch is in force. Its values have to be undone along with applying the new one, or
    // keys that only the old patch set would keep its values.
    if (PatchFileExists() && PatchIsCurrent()) {
        const std::string counterText = ReadPatchFile(LastCounterPatchFilename);
        if (counterText.empty()) {
            Error("Can't load last patch's counter-patch. To prevent data corruption, merge won't happen!");
            return;
        }
        std::shared_ptr<PropertyTree> counter;
        try {
            counter = Json::GetPropertyTreeFromJson(counterText);
            if (!IsPatchObject(counter)) throw std::runtime_error("the counter-patch is not a JSON object");
        } catch (const std::exception&) {
            Error("Can't load last patch's counter-patch. To prevent data corruption, merge won't happen!");
            return;
        }
        // Has to run before counter is changed below. The old counter-patch serves as base so that
        // original values survive a chain of patches: with built-in a=1, old patch a=2 and new
        // patch a=3, it records a=1 and not 2.
        if (permanent) StorePatch(*ThreeWayMerge(*patch, counter.get(), config.get()), patchText, id);
        // One merged tree undoes and applies at once. If the old patch set a=2 and b=5 over a=1
        // and b=4, and the new one sets a=3, counter goes from {a:1, b:4} to {a:3, b:4}.
        counter->Update(*patch);
        config->Update(*counter);
        return;
    }
    // With no earlier patch in force, the current values are the ones to restore. They have to be
    // recorded before Update overwrites them.
    if (permanent) StorePatch(*ThreeWayMerge(*patch, config.get(), config.get()), patchText, id);
    config->Update(*patch);
}

// Walks the keys of the patch only; keys it does not mention never enter the result. A side that
// lacks a subtree is passed down as null, and the other side then supplies the values.
std::shared_ptr<PropertyTree> ConfigTools::ThreeWayMerge(const PropertyTree& patch, const PropertyTree* base,
                                                         const PropertyTree* current) {
    auto counter = std::make_shared<PropertyTree>(patch.HasSequentialLayout());
    for (const auto& entry : patch.PropertyTrees()) {
        std::shared_ptr<PropertyTree> baseTree =
            base && base->ContainsPropertyTreeKey(entry.key) ? base->GetPropertyTree(entry.key) : nullptr;
        std::shared_ptr<PropertyTree> currentTree = current && current->ContainsPropertyTreeKey(entry.key)
                                                        ? current->GetPropertyTree(entry.key)
                                                        : nullptr;
        // A null leaf records that neither side had a subtree here. Undoing the patch therefore
        // sets the key to null and does not remove it.
        if (!baseTree && !currentTree)
            counter->AddProperty(entry.key, NullLeaf());
        else
            counter->AddPropertyTree(entry.key,
                                     ThreeWayMerge(*entry.value, baseTree.get(), currentTree.get()));
    }
    for (const auto& entry : patch.Properties()) {
        std::shared_ptr<PropertyLeaf> leaf;
        if (base && base->ContainsPropertyKey(entry.key))
            leaf = base->GetProperty(entry.key);
        else if (current && current->ContainsPropertyKey(entry.key))
            leaf = current->GetProperty(entry.key);
        // Cloned so that the counter-patch does not share leaf objects with the live config. A key
        // absent from both sides becomes null.
        counter->AddProperty(entry.key, leaf ? leaf->Clone() : NullLeaf());
    }
    return counter;
}

}  // namespace Veldane::Config
