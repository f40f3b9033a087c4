/*
 * Fills registered values from a property tree, recursing through objects, lists and maps. The
 * public functions check their input and hand it to Reader, where Read sends subtrees to FromTree
 * and leaves to FromLeaf, and Object matches members to fields by key. Fields marked as generic go
 * through Generic, which unwraps a type-and-value pair before using the same routines. Values that
 * do not fit are logged and passed over, so the rest of the document is still read.
 */
#include "framework/json/json_deserializer.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "framework/json/custom_json_serialization.h"
#include "framework/json/json_attributes.h"
#include "framework/json/json_property.h"
#include "framework/json/json_utility.h"
#include "framework/json/json_writer.h"
#include "framework/json/tree_members.h"
#include "framework/logging/log.h"
#include "framework/utilities/exceptions.h"
#include "framework/utilities/reflection_utility.h"
#include "framework/utilities/type_registry.h"
#include "framework/utilities/value_type.h"

namespace Veldane::Serialization::Json {

using Reflection::FieldInfo;
using Reflection::Instance;
using Reflection::ObjectRef;
using Reflection::TypeInfo;
using Reflection::ValueKind;
using Reflection::ValueRef;
using Utility::ReflectionUtility;

namespace {

// The first slot takes the field name and the second the offending text; for a subtree that is its
// JSON written out again.
constexpr std::string_view kMismatch = "Can't parse and match type for field: {0} with value '{1}'";
constexpr std::string_view kNoElementType = "Could not fetch array element type from array of type {0}";

// A leaf or a subtree: one member's value.
struct Node {
    // Both pointers borrow from the tree being read, so a Node must not outlive it. The tree is
    // kept as a pointer to the shared_ptr because a PropertyTree target needs the shared pointer
    // itself.
    const PropertyLeaf* leaf = nullptr;
    const std::shared_ptr<PropertyTree>* tree = nullptr;
};

Node NodeOf(const TreeMember& member) {
    return Node{member.leaf ? member.leaf->get() : nullptr, member.tree};
}

ICustomJsonSerialization* AsCustom(const ObjectRef& object) {
    // The lookup runs once and its result is kept, so the types have to be registered before Find;
    // a null found here would stay null for good.
    static const TypeInfo* custom = [] {
        JsonUtility::RegisterTypes();
        return Reflection::TypeRegistry::Find<ICustomJsonSerialization>();
    }();
    if (!custom || !custom->IsAssignableFrom(*object.Type())) return nullptr;
    // CastTo gives the address of the interface part, which can differ from the object's own
    // address under multiple inheritance.
    return static_cast<ICustomJsonSerialization*>(object.Type()->CastTo(object.Address(), *custom));
}

class Reader {
public:
    // A node with neither part leaves the target as it was.
    void Read(const ValueRef& target, const Node& node, std::string_view label) {
        if (node.tree) {
            FromTree(target, *node.tree, label);
        } else if (node.leaf) {
            FromLeaf(target, *node.leaf, label);
        }
    }

    void Object(const ObjectRef& object, const PropertyTree& tree) {
        // A type that reads itself takes the whole tree, so none of its registered fields are
        // matched afterwards.
        if (ICustomJsonSerialization* custom = AsCustom(object)) {
            custom->Deserialize(tree);
            return;
        }
        const TypeInfo& type = *object.Type();
        for (const TreeMember& member : MembersInOrder(tree, false)) {
            const FieldInfo* field = JsonUtility::FindSerializableField(type, *member.key);
            // Unknown keys are skipped without a log entry. In the same way, a field the tree does
            // not mention keeps its present value, so defaults set by the constructor survive a
            // partial document.
            if (!field) continue;
            const ValueRef value = object.Field(*field);
            if (field->HasAttribute<GenericObjectAttribute>()) {
                Generic(value, NodeOf(member), field->Name());
            } else {
                Read(value, NodeOf(member), field->Name());
            }
        }
    }

private:
    static void Mismatch(std::string_view label, std::string_view value) {
        Log::ErrorFormat(kMismatch, label, value);
    }

    // JSON null resets the target to its kind's empty value: "" for text, false for a bool, no
    // instance for a pointer.
    static void SetNull(const ValueRef& target) {
        switch (target.Kind()) {
            case ValueKind::String:
                target.Set(std::string());
                break;
            case ValueKind::DateTime:
                *target.As<Veldane::Timestamp>() = Veldane::Timestamp{};
                break;
            case ValueKind::Bool:
                target.Set(false);
                break;
            case ValueKind::Float:
            case ValueKind::Double:
                target.Set(0.0);
                break;
            case ValueKind::ObjectPtr:
                target.SetInstance(Instance());
                break;
            case ValueKind::PropertyTree:
                target.SetTree(nullptr);
                break;
            case ValueKind::List:
            case ValueKind::Map:
                target.Clear();
                break;
            case ValueKind::Object:
                break;  // held by value: nothing to clear it to
            // Kinds not listed above are treated as whole numbers, so a new kind that is not one
            // needs its own case.
            default:
                target.Set(int64_t{0});
                break;
        }
    }

    void FromLeaf(const ValueRef& target, const PropertyLeaf& leaf, std::string_view label) {
        if (JsonProperty::IsNull(leaf)) {
            SetNull(target);
            return;
        }
        // The kind is tested first, so FromText is not tried on containers or objects; the text
        // "5" aimed at a list is logged as a mismatch.
        if (!Reflection::IsScalar(target.Kind()) || !target.FromText(leaf.Value()))
            Mismatch(label, leaf.Value());
    }

    void FromTree(const ValueRef& target, const std::shared_ptr<PropertyTree>& tree, std::string_view label) {
        switch (target.Kind()) {
            case ValueKind::PropertyTree:
                target.SetTree(tree);
                return;
            case ValueKind::Object: {
                if (const ObjectRef object = target.AsObject()) {
                    Object(object, *tree);
                } else {
                    Mismatch(label, JsonWriter::Write(*tree));
                }
                return;
            }
            case ValueKind::ObjectPtr:
                NewObject(target, *tree, label);
                return;
            case ValueKind::List:
                List(target, *tree, label, false);
                return;
            case ValueKind::Map:
                Map(target, *tree, label, false);
                return;
            default:
                Mismatch(label, JsonWriter::Write(*tree));
                return;
        }
    }

    // Builds a fresh object instead of updating the one the pointer holds, and stores it only once
    // it is filled. If no instance can be created, the old pointer stays. The type name is looked
    // up in the same tree as the fields.
    void NewObject(const ValueRef& target, const PropertyTree& tree, std::string_view label) {
        const TypeInfo* declared = target.DeclaredType();
        if (!declared) {
            Mismatch(label, JsonWriter::Write(tree));
            return;
        }
        const Instance instance =
            ReflectionUtility::CreateInstance(JsonDeserializer::InstanceType(tree, *declared));
        if (!instance) return;
        Object(instance.Ref(), tree);
        target.SetInstance(instance);
    }

    void List(const ValueRef& target, const PropertyTree& tree, std::string_view label, bool generic) {
        if (!target.Type().ElementType()) {
            Log::ErrorFormat(kNoElementType, target.Type().Name());
            return;
        }
        const std::vector<TreeMember> members = MembersInOrder(tree, true);
        // Clearing before resizing keeps old element values from mixing with the new ones. The
        // resize also has to come before any Element call, since growing a vector can move its
        // elements.
        if (!target.FixedSize()) {
            target.Clear();
            target.Resize(members.size());
        }
        // A fixed array of 3 given 5 members reads the first 3; given 2, its third element keeps
        // its value.
        const size_t count = std::min(members.size(), target.Size());
        for (size_t i = 0; i < count; ++i) {
            if (generic) {
                Generic(target.Element(i), NodeOf(members[i]), label);
            } else {
                Read(target.Element(i), NodeOf(members[i]), label);
            }
        }
    }

    void Map(const ValueRef& target, const PropertyTree& tree, std::string_view label, bool generic) {
        target.Clear();
        for (const TreeMember& member : MembersInOrder(tree, false)) {
            // The key text must convert to the map's key type. If it does not, that one entry is
            // logged and dropped and the others are still read.
            const ValueRef value = target.GetOrAddByText(*member.key);
            if (!value) {
                Mismatch(label, *member.key);
                continue;
            }
            if (generic) {
                Generic(value, NodeOf(member), label);
            } else {
                Read(value, NodeOf(member), label);
            }
        }
    }

    // {"core_InstanceType":type,"core_InstanceValue":value}, or the value in its plain form.
    void Generic(const ValueRef& target, const Node& node, std::string_view label) {
        const PropertyTree* wrapper = node.tree ? node.tree->get() : nullptr;
        // Without the value key this is ordinary data, so the plain form stays readable in a
        // generic field.
        if (!wrapper || !wrapper->ContainsKey(JsonUtility::InstanceValueKey)) {
            Read(target, node, label);
            return;
        }
        const auto innerLeaf = wrapper->GetProperty(JsonUtility::InstanceValueKey);
        const auto innerTree = wrapper->GetPropertyTree(JsonUtility::InstanceValueKey);
        // The Node points into the two shared pointers above, so they must stay in scope until the
        // read below is done.
        const Node inner{innerLeaf.get(), innerTree ? &innerTree : nullptr};
        if (!innerTree) {
            Read(target, inner, label);
            return;
        }
        switch (target.Kind()) {
            // For {"core_InstanceType":"Circle","core_InstanceValue":{"r":2}} in a field declared
            // as a pointer to Shape, a Circle is created if that name resolves, and r is then read
            // from the inner tree. NewObject would look for the name inside the inner tree and
            // miss it.
            case ValueKind::ObjectPtr: {
                const TypeInfo* declared = target.DeclaredType();
                if (!declared) {
                    Mismatch(label, JsonWriter::Write(*innerTree));
                    return;
                }
                // The wrapper names the type; the value holds only the fields.
                const Instance instance =
                    ReflectionUtility::CreateInstance(JsonDeserializer::InstanceType(*wrapper, *declared));
                if (!instance) return;
                Object(instance.Ref(), *innerTree);
                target.SetInstance(instance);
                return;
            }
            case ValueKind::List:
                // Passing true sends each element through Generic again, so every one may carry
                // its own type wrapper.
                List(target, *innerTree, label, true);
                return;
            case ValueKind::Map:
                Map(target, *innerTree, label, true);
                return;
            // A target held by value already has its type, so the wrapper's type name is ignored
            // and only the value is read.
            default:
                Read(target, inner, label);
                return;
        }
    }
};

}  // namespace

// Always yields a usable type: a missing, empty or unresolvable name falls back to the requested
// one.
const TypeInfo& JsonDeserializer::InstanceType(const PropertyTree& tree, const TypeInfo& requested) {
    const auto name = tree.GetProperty(JsonUtility::InstanceTypeKey);
    if (!name || name->Value().empty()) return requested;
    const TypeInfo* named = nullptr;
    try {
        named = ReflectionUtility::ResolveType(name->Value(), requested);
    } catch (const Exception& error) {
        // The name comes from outside text: a malformed one must not end the whole read.
        Log::Error(error.Message());
    }
    return named ? *named : requested;
}

void JsonDeserializer::ReportNullTree() {
    Exceptions::Throw(ArgumentNullException("propertyTree", "Property tree cannot be null"));
}

void JsonDeserializer::ReportNullType() {
    Exceptions::Throw(ArgumentNullException("type", "Type cannot be null when deserializing object"));
}

Instance JsonDeserializer::DeserializeFromPropertyTree(const std::shared_ptr<PropertyTree>& tree,
                                                       const TypeInfo* type) {
    // Both checks must come before InstanceType, which takes references and so needs a tree and a
    // type that exist.
    if (!tree) {
        ReportNullTree();
        return {};
    }
    if (!type) {
        ReportNullType();
        return {};
    }
    const Instance instance = ReflectionUtility::CreateInstance(InstanceType(*tree, *type));
    if (!instance) return {};
    Reader().Object(instance.Ref(), *tree);
    return instance;
}

void JsonDeserializer::Deserialize(const ValueRef& target, const std::shared_ptr<PropertyTree>& tree) {
    if (!tree) {
        ReportNullTree();
        return;
    }
    // The label is empty because a top-level value has no field name to report. An empty target is
    // ignored without a log entry.
    if (target) Reader().Read(target, Node{nullptr, &tree}, "");
}

void JsonDeserializer::Deserialize(const ValueRef& target, const PropertyLeaf& leaf) {
    if (target) Reader().Read(target, Node{&leaf, nullptr}, "");
}

// Fills an object the caller already owns, so a type name in the tree does not change what is
// built at this level; it still counts for pointers further down.
void JsonDeserializer::DeserializeObject(const ObjectRef& object, const PropertyTree& tree) {
    if (object) Reader().Object(object, tree);
}

}  // namespace Veldane::Serialization::Json
