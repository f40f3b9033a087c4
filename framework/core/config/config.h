#pragma once
// The configuration store: a property tree plus the node objects handed out for its keys.
// A key present in the tree gives one live node per key (held weakly, so an unused node is
// rebuilt next time); an absent key gives one default node per key, created and logged once.
// `Update` merges a patch into the tree and refreshes live nodes in place, so holders of a node
// see patched values without asking again.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "framework/core/config/config_node.h"
#include "framework/utilities/property_tree.h"
#include "framework/utilities/type_info.h"
#include "framework/utilities/value_ref.h"

namespace Veldane::Config {

class Config : public PropertyTree {
public:
    Config() = default;
    explicit Config(const PropertyTree& tree) : PropertyTree(tree) {}

    // The node of `type` for a '/'-separated key path; empty only when `type` cannot be created.
    Reflection::Instance GetDeserializedPropertyTree(const Reflection::TypeInfo* type, std::string_view key);

    template <typename T>
    std::shared_ptr<T> GetDeserializedPropertyTree(std::string_view key) {
        const Reflection::TypeInfo* type = Reflection::FindTypeInfo(typeid(T));
        if (!type) {
            ReportUnregistered(typeid(T).name());
            if constexpr (std::is_abstract_v<T>)
                return nullptr;
            else
                return std::make_shared<T>();
        }
        return GetDeserializedPropertyTree(type, key).template As<T>();
    }
    template <typename T>
    std::shared_ptr<T> GetDeserializedContainer(std::string_view key) {
        return GetDeserializedPropertyTree<T>(key);
    }

    // The node under T's own key.
    template <typename T>
    std::shared_ptr<T> GetConfigNode() {
        std::string key;
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) key = T().Key();
        if (key.empty()) {
            ReportMissingKey(typeid(T));
            return nullptr;
        }
        return GetDeserializedPropertyTree<T>(key);
    }

    // Merges `tree` into the store and updates the live nodes of its top-level keys.
    void Update(const PropertyTree& tree);

    // Forgets every node handed out (the framework stop).
    void ClearCache();

private:
    struct LiveNode {
        std::weak_ptr<void> object;
        const Reflection::TypeInfo* type = nullptr;
    };

    Reflection::Instance DefaultNode(const Reflection::TypeInfo* type, const std::string& key,
                                     bool logMissing);
    void UpdateLiveNode(const std::string& key);
    static void ReportUnregistered(std::string_view cppName);
    static void ReportMissingKey(const std::type_info& type);

    std::map<std::string, LiveNode, std::less<>> instanceCache;
    std::map<std::string, Reflection::Instance, std::less<>> defaultCache;
};

}  // namespace Veldane::Config
