/*
 * Turns subtrees of the configuration into typed objects through the type registry and keeps those
 * objects in step with later patches. A lookup needs a subtree for its key; without one, or when
 * deserializing fails, it hands out a default object that defaultCache owns. Objects built from a
 * subtree are tracked in instanceCache by weak pointer, so their callers own them. Update merges
 * the patch into the tree first and then writes the merged subtrees into the tracked objects field
 * by field; default objects are not refreshed.
 */
#include "framework/core/config/config.h"

#include <charconv>
#include <exception>
#include <string>
#include <system_error>
#include <typeinfo>

#include "engine/core/debug.h"
#include "framework/json/json_deserializer.h"
#include "framework/json/json_utility.h"
#include "framework/logging/log.h"
#include "framework/utilities/type_registry.h"

namespace Veldane::Config {

namespace {

// The logger may not exist yet while the store is first built; the console always does.
void Info(const std::string& text) {
    if (Log::IsCreated())
        Log::Info(text);
    else
        engine::Debug::Log(text);
}
void Error(const std::string& text) {
    if (Log::IsCreated())
        Log::Error(text);
    else
        engine::Debug::LogError(text);
}

// Gives null when ConfigNode itself is not registered, so callers test the result. The cast goes
// through the registry because the object is known only as void* and its ConfigNode base may sit
// at another address.
ConfigNode* AsConfigNode(void* object, const Reflection::TypeInfo& type) {
    const Reflection::TypeInfo* base = Reflection::FindTypeInfo(typeid(ConfigNode));
    return base ? static_cast<ConfigNode*>(type.CastTo(object, *base)) : nullptr;
}

// Declared ahead because UpdateObject and UpdateValue call each other while walking nested data.
void UpdateObject(const Reflection::ObjectRef& object, const PropertyTree& tree);

// In place where the value allows it, so nested objects held elsewhere see the patch too.
constexpr size_t kMaxListGrowth = 1024;

void UpdateValue(const Reflection::ValueRef& target, const std::shared_ptr<PropertyTree>& tree) {
    using Reflection::ValueKind;
    using Serialization::Json::JsonDeserializer;
    switch (target.Kind()) {
        case ValueKind::Object:
            UpdateObject(target.AsObject(), *tree);
            return;
        case ValueKind::ObjectPtr: {
            const Reflection::TypeInfo* declared = target.DeclaredType();
            if (!declared) break;
            // "core_InstanceType" resolves only through the registry and only to assignable types.
            const Reflection::TypeInfo& wanted = JsonDeserializer::InstanceType(*tree, *declared);
            Reflection::Instance current = target.GetInstance();
            // An object of exactly the wanted type is kept, so fields the patch leaves out keep
            // their values. A null pointer or another type gets a fresh instance, whose other
            // fields start from their defaults.
            if (!current || current.Type() != &wanted) {
                Reflection::Instance created = wanted.CreateInstance();
                if (!created || !target.SetInstance(created)) break;
                current = created;
            }
            UpdateObject(current.Ref(), *tree);
            return;
        }
        case ValueKind::List: {
            const bool fixed = target.FixedSize();
            // Finds the slot for a property name. The whole key has to be a decimal index: "2"
            // picks the third element, while "2a", "-1" and an empty key are reported and give an
            // empty reference.
            auto element = [&](const std::string& key) -> Reflection::ValueRef {
                size_t index = 0;
                const auto* end = key.data() + key.size();
                auto [at, error] = std::from_chars(key.data(), end, index);
                if (error != std::errc() || at != end || key.empty()) {
                    Error(fixed ? "Can't parse target sequential object to Array!"
                                : "Can't parse target sequential object to IList!");
                    return {};
                }
                // A patch grows a list by a few elements; an index from a typo or a hostile patch
                // (4000000000) would allocate that many.
                if (index >= target.Size() && index - target.Size() >= kMaxListGrowth) {
                    // For a list of 10 elements, index 1033 is still accepted (1033 - 10 = 1023),
                    // while 1034 ends here.
                    Error("Config patch index " + key + " is far past the end of a list of " +
                          std::to_string(target.Size()) + " elements; it is not applied");
                    return {};
                }
                if (index >= target.Size()) {
                    if (fixed) {
                        Error(
                            "Dynamic expansion of arrays is not supported through reflection. Array will not "
                            "be "
                            "updated!");
                        return {};
                    }
                    // Also creates the elements in between: index 5 on a list of 3 makes it 6
                    // long, and 3 and 4 exist even if the patch does not name them.
                    target.Resize(index + 1);
                }
                return target.Element(index);
            };
            // Each entry looks up its element anew because an earlier entry may have resized the
            // list. A bad key skips only its own entry.
            for (const auto& entry : tree->Properties())
                if (Reflection::ValueRef item = element(entry.key))
                    JsonDeserializer::Deserialize(item, *entry.value);
            for (const auto& entry : tree->PropertyTrees())
                if (Reflection::ValueRef item = element(entry.key)) UpdateValue(item, entry.value);
            return;
        }
        case ValueKind::Map: {
            // A missing key is added, so a patch can extend a map; entries it does not name stay
            // as they are.
            auto entryOf = [&](const std::string& key) -> Reflection::ValueRef {
                Reflection::ValueRef value = target.GetOrAddByText(key);
                if (!value)
                    Error("Can't update contents in dictionary of type <" + target.Type().Name() +
                          ">. The key needs to be a string, enum, or a primitive");
                return value;
            };
            for (const auto& entry : tree->Properties())
                if (Reflection::ValueRef value = entryOf(entry.key))
                    JsonDeserializer::Deserialize(value, *entry.value);
            for (const auto& entry : tree->PropertyTrees())
                if (Reflection::ValueRef value = entryOf(entry.key)) UpdateValue(value, entry.value);
            return;
        }
        default:
            break;
    }
    // Reached by kinds without a case above, and by pointers whose declared type is unknown or
    // whose new instance could not be created or set. The target is then deserialized from the
    // subtree in one go.
    JsonDeserializer::Deserialize(target, tree);
}

// Field by field from the store's subtree.
void UpdateObject(const Reflection::ObjectRef& object, const PropertyTree& tree) {
    using Serialization::Json::JsonDeserializer;
    using Serialization::Json::JsonUtility;
    if (!object) return;
    const std::string typeName = object.Type()->FullName();
    for (const auto& entry : tree.Properties()) {
        // The type tag selects which class to create and is not a field, so looking it up would
        // log a false error.
        if (entry.key == JsonUtility::InstanceTypeKey) continue;
        Reflection::ValueRef field = object.FindField(entry.key);
        // An unknown name is logged and skipped, so one misspelt field does not hold back the
        // rest.
        if (!field) {
            Error("Could not find field `" + entry.key + "` for object of type <" + typeName + ">");
            continue;
        }
        JsonDeserializer::Deserialize(field, *entry.value);
    }
    for (const auto& entry : tree.PropertyTrees()) {
        Reflection::ValueRef field = object.FindField(entry.key);
        if (!field) {
            Error("Could not find field `" + entry.key + "` for object of type <" + typeName + ">");
            continue;
        }
        UpdateValue(field, entry.value);
    }
}

}  // namespace

// Asking for a cached key with an incompatible type creates a new object that takes the place of
// the old one. Nothing is cached when creation fails. logMissing is false when the key does have
// data but no node could be made from it.
Reflection::Instance Config::DefaultNode(const Reflection::TypeInfo* type, const std::string& key,
                                         bool logMissing) {
    if (auto found = defaultCache.find(key); found != defaultCache.end() && found->second.Is(*type))
        return found->second;
    Reflection::Instance created = type->CreateInstance();
    if (!created) {
        Error("Unable to create config node of type '" + type->FullName() + "'");
        return {};
    }
    if (logMissing) Info("Could not find property tree data under " + key + ". Defaulting values!");
    defaultCache[key] = created;
    return created;
}

Reflection::Instance Config::GetDeserializedPropertyTree(const Reflection::TypeInfo* type,
                                                         std::string_view keyView) {
    if (!type) return {};
    const std::string key(keyView);
    std::shared_ptr<PropertyTree> tree = GetPropertyTree(key);
    if (!tree) return DefaultNode(type, key, true);

    // An entry whose object has died falls through to the deserialization below, and the new node
    // overwrites it.
    if (auto found = instanceCache.find(key); found != instanceCache.end()) {
        if (std::shared_ptr<void> alive = found->second.object.lock()) {
            if (type->IsAssignableFrom(*found->second.type))
                return Reflection::Instance(alive, found->second.type);
            Error(
                "Requested property tree as type '" + type->FullName() +
                "' is incompatible with instance cache (type '" + found->second.type->FullName() +
                "'). This error might be caused because an incorrect type or property tree key was selected "
                "for getting a deserialized property tree from Config.");
            // This caller gets an object of its own that is not cached: the first type keeps the
            // key, and later patches do not reach this object.
            return Serialization::Json::JsonDeserializer::DeserializeFromPropertyTree(tree, type);
        }
    }

    Reflection::Instance node;
    try {
        node = Serialization::Json::JsonDeserializer::DeserializeFromPropertyTree(tree, type);
    } catch (const std::exception& error) {
        Error("Error while deserializing config for key " + key + ":\n" + typeid(error).name() + "\n" +
              error.what() + "\n" + "" + ". Defaulting values");
        return DefaultNode(type, key, false);
    }
    if (!node) return DefaultNode(type, key, false);
    // The hook runs before the node is cached or returned, so a caller receives it with
    // OnDeserialization already done.
    if (ConfigNode* configNode = AsConfigNode(node.Address(), *node.Type())) configNode->OnDeserialization();
    instanceCache[key] = LiveNode{node.Pointer(), node.Type()};
    return node;
}

// The merge has to come first because UpdateLiveNode reads the merged subtree and not the patch. A
// live node is thus rewritten with all values stored under its key, which overwrites changes made
// directly on its fields.
void Config::Update(const PropertyTree& tree) {
    PropertyTree::Update(tree);
    for (const auto& entry : tree.PropertyTrees()) UpdateLiveNode(entry.key);
    for (const auto& entry : tree.Properties()) UpdateLiveNode(entry.key);
}

void Config::UpdateLiveNode(const std::string& key) {
    auto found = instanceCache.find(key);
    if (found == instanceCache.end()) return;
    std::shared_ptr<void> alive = found->second.object.lock();
    if (!alive) {
        // Nobody holds the node any more; the next lookup builds a new one from the merged tree.
        instanceCache.erase(found);
        return;
    }
    const Reflection::TypeInfo& type = *found->second.type;
    ConfigNode* node = AsConfigNode(alive.get(), type);
    if (node && !node->WantsExternalUpdates()) return;
    std::shared_ptr<PropertyTree> subtree = GetPropertyTree(key);
    if (!subtree) return;  // replaced by a leaf ("null"): the node keeps its last values
    UpdateObject(Reflection::ObjectRef(alive.get(), &type), *subtree);
    if (node) {
        // The node's own hook runs before the event, so subscribers see whatever the override has
        // recomputed.
        node->OnContentExternallyUpdated();
        node->UpdatedExternally.Invoke();
    }
}

// Nodes still held by callers stay alive but stop receiving patches, since they are found only
// through instanceCache.
void Config::ClearCache() {
    instanceCache.clear();
    defaultCache.clear();
}

void Config::ReportUnregistered(std::string_view cppName) {
    Error("Config node type '" + std::string(cppName) + "' is not registered; defaulting values");
}

void Config::ReportMissingKey(const std::type_info& type) {
    const Reflection::TypeInfo* info = Reflection::FindTypeInfo(type);
    Error("Unable to retrieve config node key for config node of type '" +
          (info ? info->FullName() : std::string(type.name())) +
          "'. Please provide config node explicitly for this type.");
}

}  // namespace Veldane::Config
