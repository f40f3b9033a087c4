/*
 * Answers questions about registered types by following their links to bases and interfaces. Each
 * link is looked up in the registry at the time of the call, so a link whose type is not
 * registered yet counts as absent and the same question can get a different answer later.
 * Assignability and casting search classes and interfaces alike, while field lookup follows the
 * class chain only. The links must form no cycle, since the walks do not check for one.
 */
#include "framework/utilities/type_info.h"

#include <algorithm>

#include "framework/utilities/json_attributes.h"
#include "framework/utilities/reflection_attributes.h"
#include "framework/utilities/value_ref.h"
#include "framework/utilities/value_type.h"

namespace Veldane::Reflection {

using namespace Veldane::Serialization::Json;

// Keeps pointers to the owner and the value type, so both must outlive the field.
FieldInfo::FieldInfo(const TypeInfo& owner, std::string name, const ValueType& type, bool isPublic,
                     size_t index, Accessor access, std::vector<std::any> attributes)
    : owner(&owner),
      name(std::move(name)),
      type(&type),
      isPublic(isPublic),
      index(index),
      access(std::move(access)),
      attributes(std::move(attributes)) {
    // Set in the body because `alias` is declared before `attributes`; an initialiser for it would
    // search a list that is not built yet.
    if (const auto* as = GetAttribute<SerializeToJsonAsAttribute>()) alias = as->Alias;
}

ValueKind FieldInfo::Kind() const {
    return type->Kind();
}

// The marks that ask for serialization count only for non-public fields: a public field marked
// both NonSerialized and SerializeToJson stays out, while a private one with the same marks is
// written.
bool FieldInfo::IsJsonSerializable() const {
    if (HasAttribute<DontSerializeToJsonAttribute>()) return false;
    if (isPublic) return !HasAttribute<NonSerializedAttribute>();
    return HasAttribute<SerializeToJsonAttribute>() || HasAttribute<SerializeFieldAttribute>();
}

TypeInfo::TypeInfo(std::string fullName, std::type_index cppType)
    : fullName(std::move(fullName)), cppType(cppType) {}

namespace {
// Where the simple name starts: after the last '.' outside generic arguments.
size_t NameStart(std::string_view full) {
    // Dots inside the generic arguments must not count. "Veldane.List[System.Int32]" is cut to
    // "Veldane.List" for the search, which gives 8, so the name is "List[System.Int32]" and the
    // namespace "Veldane".
    size_t end = full.find('[');
    std::string_view head = full.substr(0, end);
    size_t dot = head.rfind('.');
    return dot == std::string_view::npos ? 0 : dot + 1;
}
}  // namespace

std::string_view TypeInfo::Name() const {
    return std::string_view(fullName).substr(NameStart(fullName));
}

std::string_view TypeInfo::Namespace() const {
    size_t start = NameStart(fullName);
    // Without a dot `start` is 0, and `start - 1` would wrap round and return the whole name as
    // the namespace.
    return start == 0 ? std::string_view() : std::string_view(fullName).substr(0, start - 1);
}

const TypeInfo* TypeInfo::BaseType() const {
    for (const auto& link : bases)
        if (!link.isInterface) return Resolve(link);
    return nullptr;
}

std::vector<const TypeInfo*> TypeInfo::Interfaces() const {
    std::vector<const TypeInfo*> out;
    for (const auto& link : bases)
        if (link.isInterface)
            if (const TypeInfo* t = Resolve(link)) out.push_back(t);
    return out;
}

// The nearest class comes first. An interface reached by two paths is queued twice but added once,
// at its first place.
std::vector<const TypeInfo*> TypeInfo::AllInterfaces() const {
    std::vector<const TypeInfo*> out;
    auto add = [&out](const TypeInfo* t) {
        if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
    };
    for (const TypeInfo* t = this; t; t = t->BaseType()) {
        // Breadth first over this class's own interfaces and the interfaces they extend.
        std::vector<const TypeInfo*> queue = t->Interfaces();
        // Goes by index because `push_back` may move the queue's storage during the loop.
        for (size_t i = 0; i < queue.size(); ++i) {
            add(queue[i]);
            for (const TypeInfo* parent : queue[i]->Interfaces()) queue.push_back(parent);
        }
    }
    return out;
}

// Climbs from `other` through its classes and interfaces, depth first, until it meets this type.
bool TypeInfo::IsAssignableFrom(const TypeInfo& other) const {
    if (&other == this) return true;
    for (const auto& link : other.bases)
        if (const TypeInfo* t = other.Resolve(link); t && IsAssignableFrom(*t)) return true;
    return false;
}

bool TypeInfo::IsSubclassOf(const TypeInfo& other) const {
    for (const TypeInfo* t = BaseType(); t; t = t->BaseType())
        if (t == &other) return true;
    return false;
}

// `object` must really be of this type, as a `void*` cannot be checked. Each step applies one
// link's upcast, which may shift the address when a class has several bases. The assignability
// test comes first so that only a path leading to `target` is taken; if several do, the first
// declared wins.
void* TypeInfo::CastTo(void* object, const TypeInfo& target) const {
    if (!object) return nullptr;
    if (&target == this) return object;
    for (const auto& link : bases) {
        const TypeInfo* t = Resolve(link);
        if (t && target.IsAssignableFrom(*t)) return t->CastTo(link.upcast(object), target);
    }
    return nullptr;
}

Instance TypeInfo::CreateInstance() const {
    if (!CanCreate()) return {};
    return Instance(factory(), this);
}

std::vector<const FieldInfo*> TypeInfo::AllFields(FieldOrder order) const {
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = this; t; t = t->BaseType()) chain.push_back(t);
    // Reverses the types, not their fields. With a base declaring a and b and a derived type
    // declaring c, BaseFirst gives a, b, c and DerivedFirst gives c, a, b.
    if (order == FieldOrder::BaseFirst) std::reverse(chain.begin(), chain.end());
    std::vector<const FieldInfo*> out;
    for (const TypeInfo* t : chain) out.insert(out.end(), t->declaredView.begin(), t->declaredView.end());
    return out;
}

// A field hides one of the same name in a base, though `AllFields` lists both. Aliases are not
// compared here.
const FieldInfo* TypeInfo::FindField(std::string_view name) const {
    for (const TypeInfo* t = this; t; t = t->BaseType())
        for (const FieldInfo* f : t->declaredView)
            if (f->Name() == name) return f;
    return nullptr;
}

const FieldInfo* TypeInfo::FindFieldByAlias(std::string_view alias) const {
    // Fields without an alias hold an empty one, so an empty search would match the first of them.
    if (alias.empty()) return nullptr;
    for (const TypeInfo* t = this; t; t = t->BaseType())
        for (const FieldInfo* f : t->declaredView)
            if (f->Alias() == alias) return f;
    return nullptr;
}

std::optional<int64_t> TypeInfo::EnumValue(std::string_view memberName) const {
    for (const auto& m : enumMembers)
        if (m.name == memberName) return m.value;
    return std::nullopt;
}

std::optional<std::string> TypeInfo::EnumName(int64_t value) const {
    for (const auto& m : enumMembers)
        if (m.value == value) return m.name;
    return std::nullopt;
}

bool TypeInfo::IsEnumValueDefined(int64_t value) const {
    if (std::any_of(enumMembers.begin(), enumMembers.end(),
                    [value](const EnumMember& m) { return m.value == value; }))
        return true;
    if (!IsFlagsEnum()) return false;
    // Gathers the bits of all members and rejects a value with any bit outside them. With members
    // 1, 2 and 4 the mask is 7, so 5 passes and 8 fails; 0 passes even when no member has that
    // value.
    uint64_t bits = 0;
    for (const auto& m : enumMembers) bits |= static_cast<uint64_t>(m.value);
    return (static_cast<uint64_t>(value) & ~bits) == 0;
}

}  // namespace Veldane::Reflection
