#pragma once
// Typed configuration nodes. A node's defaults live in its constructor; the configuration text
// overrides fields by name only, through the type registry. The store hands out one live object
// per key and updates it in place when a patch arrives.
#include <string>

#include "engine/core/event.h"

namespace Veldane::Config {

// An editor-side cache record; kept so authored nodes round-trip.
struct GoogleSheetsCache {
    std::string sheetId;
    std::string json;
};

class ConfigNode {
public:
    ConfigNode() = default;
    virtual ~ConfigNode() = default;
    ConfigNode(const ConfigNode&) = delete;
    ConfigNode& operator=(const ConfigNode&) = delete;

    virtual std::string Key() const = 0;
    virtual bool SupportsCache() const { return true; }
    virtual bool SupportsGoogleSheets() const { return false; }
    virtual void OnWillSerialize() {}
    virtual void OnDeserialization() {}
    virtual bool IsValid() const { return true; }
    virtual bool Validate() { return false; }
    virtual void OnOwnerContainerUpdated() {}
    virtual void OnContentExternallyUpdated() {}
    // A node that declines is left alone by patches.
    virtual bool WantsExternalUpdates() const { return true; }

    bool useThisConfig = true;
    bool isUpToDateWithConfig = false;
    GoogleSheetsCache googleSheetsCache;
    engine::Event<> UpdatedExternally;
};

// A plain node whose key defaults to its registered type name without the namespace.
class JsonConfigNode : public ConfigNode {
public:
    std::string Key() const override;
};

class IVersionedConfigNode {
public:
    virtual ~IVersionedConfigNode() = default;
    virtual void UpgradeVersion() = 0;
};

// Node "PluginsRemoteHandlerConfig": the remote value whose text is a configuration patch.
class PluginsRemoteHandlerConfig : public ConfigNode {
public:
    static constexpr const char* kKey = "PluginsRemoteHandlerConfig";
    std::string Key() const override { return kKey; }
    std::string coreDiffKey = "CORE_CONFIG_DIFF";
};

// Registers the node types of this module; safe to call more than once.
void RegisterConfigTypes();

}  // namespace Veldane::Config
