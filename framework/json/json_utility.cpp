/*
 * Builds each type's serializable field list on first use and keeps it in a process-wide cache.
 * Both public lookups go through ListFor, which reads under a shared lock and takes the exclusive
 * lock only to insert.
 */
#include "framework/json/json_utility.h"

#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "framework/json/custom_json_serialization.h"
#include "framework/utilities/type_registry.h"

namespace Veldane::Serialization::Json {

using Reflection::FieldInfo;
using Reflection::FieldOrder;
using Reflection::TypeInfo;

namespace {

struct FieldList {
    std::vector<const FieldInfo*> fields;
    // The transparent comparator lets a string_view be looked up without building a string.
    std::map<std::string, const FieldInfo*, std::less<>> byAlias;
    std::map<std::string, const FieldInfo*, std::less<>> byName;
};

// Entries are added but not removed, and a list does not change once it is in, so references into
// it outlive the lock.
struct FieldCache {
    std::shared_mutex mutex;
    std::unordered_map<const TypeInfo*, std::unique_ptr<FieldList>> lists;
};

FieldCache& Cache() {
    static FieldCache cache;
    return cache;
}

const FieldList& ListFor(const TypeInfo& type) {
    FieldCache& cache = Cache();
    {
        std::shared_lock lock(cache.mutex);
        if (auto it = cache.lists.find(&type); it != cache.lists.end()) return *it->second;
    }
    // Built with no lock held, so two threads may both build the list for a type. The second
    // emplace finds the first entry and leaves it, and both return the same list.
    auto list = std::make_unique<FieldList>();
    for (const FieldInfo* field : type.AllFields(FieldOrder::DerivedFirst)) {
        if (!field->IsJsonSerializable()) continue;
        list->fields.push_back(field);
        // A derived type's field hides a base's of the same key: the first one listed wins.
        if (!field->Alias().empty()) list->byAlias.emplace(field->Alias(), field);
        list->byName.emplace(field->Name(), field);
    }
    std::unique_lock lock(cache.mutex);
    auto [it, added] = cache.lists.emplace(&type, std::move(list));
    return *it->second;
}

}  // namespace

void JsonUtility::RegisterTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        Reflection::TypeRegistry::Register<ICustomJsonSerialization>(
            "Veldane.Serialization.Json.ICustomJsonSerialization")
            .Interface();
    });
}

const std::vector<const FieldInfo*>& JsonUtility::GetSerializableFields(const TypeInfo& type) {
    return ListFor(type).fields;
}

const FieldInfo* JsonUtility::FindSerializableField(const TypeInfo& type, std::string_view key) {
    const FieldList& list = ListFor(type);
    // An alias wins over another field's plain name; a field that has an alias can still be found
    // by its name.
    if (auto it = list.byAlias.find(key); it != list.byAlias.end()) return it->second;
    if (auto it = list.byName.find(key); it != list.byName.end()) return it->second;
    return nullptr;
}

}  // namespace Veldane::Serialization::Json
