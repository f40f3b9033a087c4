/*
 * Keeps one process-wide table of reflected types and answers lookups by name, by C++ type and by
 * former name. Registration takes the lock exclusively and adds a record to an owning list and two
 * indexes, while lookups take it shared, so readers do not block one another. After registration,
 * the validation pass walks the records and returns a message for each base or field type it
 * cannot resolve.
 */
#include "framework/utilities/type_registry.h"

#include <map>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "framework/logging/log.h"

namespace Veldane::Reflection {

namespace {

// Records are separate heap objects, so pointers handed out stay valid when `types` grows. Nothing
// here removes a record, which lets callers keep a pointer after the lock is released.
struct Registry {
    mutable std::shared_mutex mutex;
    std::vector<std::unique_ptr<TypeInfo>> types;
    // std::less<> permits lookup by string_view without building a std::string.
    std::map<std::string, TypeInfo*, std::less<>> byName;
    std::unordered_map<std::type_index, TypeInfo*> byType;
    std::map<std::string, std::string, std::less<>> formerNames;
};

Registry& R() {
    static Registry registry;
    return registry;
}

// Recurses through containers: for a map from an enumeration to a list of objects, it checks the
// key type, then the list's element type.
void CheckValueType(const ValueType& type, const std::string& where, std::vector<std::string>& problems) {
    switch (type.Kind()) {
        case ValueKind::Enum:
        case ValueKind::Object:
        case ValueKind::ObjectPtr:
            if (!type.DeclaredType())
                problems.push_back(where + " holds an unregistered type (" + type.Name() + ")");
            break;
        case ValueKind::List:
            if (const ValueType* element = type.ElementType()) CheckValueType(*element, where, problems);
            break;
        case ValueKind::Map:
            if (const ValueType* key = type.KeyType()) CheckValueType(*key, where, problems);
            if (const ValueType* value = type.ElementType()) CheckValueType(*value, where, problems);
            break;
        default:
            break;
    }
}

}  // namespace

const TypeInfo* FindTypeInfo(std::type_index type) {
    return TypeRegistry::Find(type);
}

TypeInfo* TypeRegistry::Add(std::string fullName, std::type_index type) {
    Registry& r = R();
    std::string clash;
    {
        std::unique_lock lock(r.mutex);
        // The type is checked before the name, so an identical repeat is dropped quietly instead
        // of being reported as a name clash.
        if (fullName.empty()) {
            clash = "A type cannot be registered without a name.";
        } else if (auto it = r.byType.find(type); it != r.byType.end()) {
            if (it->second->FullName() == fullName) return nullptr;  // the same registration again
            clash = "Type '" + it->second->FullName() + "' cannot be registered again as '" + fullName + "'.";
        } else if (r.byName.contains(fullName)) {
            clash = "Type name '" + fullName + "' is already registered for another type.";
        } else {
            // The name is copied here because the original is moved into `byName` below.
            auto info = std::make_unique<TypeInfo>(fullName, type);
            TypeInfo* raw = info.get();
            r.types.push_back(std::move(info));
            r.byName.emplace(std::move(fullName), raw);
            r.byType.emplace(type, raw);
            return raw;
        }
    }
    // Logged only after the block above has released the lock, so the logger never runs while the
    // registry is held.
    Log::Error(clash);
    return nullptr;
}

void TypeRegistry::ReportSecondBase(const TypeInfo& info) {
    Log::ErrorFormat("Type '{0}' can have one base class only; use Implements for interfaces.",
                     info.FullName());
}

const TypeInfo* TypeRegistry::Find(std::string_view fullName) {
    Registry& r = R();
    std::shared_lock lock(r.mutex);
    auto it = r.byName.find(fullName);
    return it == r.byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) {
    Registry& r = R();
    std::shared_lock lock(r.mutex);
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    Registry& r = R();
    std::shared_lock lock(r.mutex);
    std::vector<const TypeInfo*> out;
    out.reserve(r.types.size());
    for (const auto& t : r.types) out.push_back(t.get());
    return out;
}

void TypeRegistry::AddFormerName(std::string formerName, std::string currentName) {
    Registry& r = R();
    std::unique_lock lock(r.mutex);
    // A repeated former name replaces the earlier mapping.
    r.formerNames[std::move(formerName)] = std::move(currentName);
}

// Follows one step only: with A -> B and B -> C recorded, A gives B.
std::optional<std::string> TypeRegistry::CurrentName(std::string_view formerName) {
    Registry& r = R();
    std::shared_lock lock(r.mutex);
    auto it = r.formerNames.find(formerName);
    if (it == r.formerNames.end()) return std::nullopt;
    return it->second;
}

std::vector<std::string> TypeRegistry::Validate() {
    std::vector<std::string> problems;
    // All() returns a copy and has already released its lock, so the lookups in this loop can take
    // the non-recursive mutex again.
    for (const TypeInfo* type : All()) {
        for (const auto& link : type->bases)
            if (!FindTypeInfo(link.type))
                problems.push_back("Type '" + type->FullName() + "' names an unregistered " +
                                   (link.isInterface ? "interface" : "base class") + " (" + link.type.name() +
                                   ")");
        for (const FieldInfo* field : type->DeclaredFields())
            CheckValueType(field->Type(), "Field '" + type->FullName() + "." + field->Name() + "'", problems);
    }
    return problems;
}

}  // namespace Veldane::Reflection
