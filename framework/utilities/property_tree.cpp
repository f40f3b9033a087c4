#include "framework/utilities/property_tree.h"

#include <algorithm>
#include <utility>

#include "framework/logging/log.h"
#include "framework/utilities/exceptions.h"

namespace Veldane {

namespace {

std::string PropertyExists(std::string_view key) {
    return "A property with the same key '" + std::string(key) +
           "' already exists in the property tree. Consider using AddOrUpdateProperty method if you want "
           "different behaviour.";
}

std::string TreeExists(std::string_view key) {
    return "A property tree with the same key '" + std::string(key) +
           "' already exists in the property tree.";
}

void WarnUnresolved(std::string_view path) {
    const std::string text(path);
    Log::WarningFormat("Requested path {0} cannot be resolved in property tree ", text);
}

}  // namespace

PropertyTree::PropertyTree(const PropertyTree& other) {
    CopyFrom(other);
}

PropertyTree& PropertyTree::operator=(const PropertyTree& other) {
    if (this != &other) {
        PropertyTree copy(other);  // `other` may live inside this tree
        *this = std::move(copy);
    }
    return *this;
}

PropertyTree::PropertyTree(PropertyTree&& other) noexcept
    : properties(std::move(other.properties)),
      propertyTrees(std::move(other.propertyTrees)),
      propertyIndex(std::move(other.propertyIndex)),
      treeIndex(std::move(other.treeIndex)),
      sequentialLayout(other.sequentialLayout) {
    other.propertyListeners.clear();
    other.treeListeners.clear();
    other.properties.clear();
    other.propertyTrees.clear();
    other.propertyIndex.clear();
    other.treeIndex.clear();
    Resubscribe();
}

PropertyTree& PropertyTree::operator=(PropertyTree&& other) noexcept {
    if (this == &other) return *this;
    propertyListeners.clear();
    treeListeners.clear();
    other.propertyListeners.clear();
    other.treeListeners.clear();
    properties = std::move(other.properties);
    propertyTrees = std::move(other.propertyTrees);
    propertyIndex = std::move(other.propertyIndex);
    treeIndex = std::move(other.treeIndex);
    sequentialLayout = other.sequentialLayout;
    other.properties.clear();
    other.propertyTrees.clear();
    other.propertyIndex.clear();
    other.treeIndex.clear();
    Resubscribe();
    RaiseChanged();
    return *this;
}

void PropertyTree::CopyFrom(const PropertyTree& other) {
    sequentialLayout = other.sequentialLayout;
    for (const auto& p : other.properties) InsertProperty(p.key, p.value->Clone());
    for (const auto& t : other.propertyTrees) InsertTree(t.key, t.value->Clone());
}

void PropertyTree::Resubscribe() {
    propertyListeners.clear();
    treeListeners.clear();
    for (auto& p : properties)
        propertyListeners.push_back(
            p.value->SmartPropertyValueChanged.Subscribe([this](PropertyLeaf&) { RaiseChanged(); }));
    for (auto& t : propertyTrees)
        treeListeners.push_back(t.value->ObjectChanged.Subscribe([this] { RaiseChanged(); }));
}

void PropertyTree::RaiseChanged() {
    if (!disableEvents) ObjectChanged.Invoke();
}

std::shared_ptr<PropertyLeaf> PropertyTree::LiteralProperty(std::string_view key) const {
    auto it = propertyIndex.find(key);
    return it == propertyIndex.end() ? nullptr : properties[it->second].value;
}

std::shared_ptr<PropertyTree> PropertyTree::LiteralTree(std::string_view key) const {
    auto it = treeIndex.find(key);
    return it == treeIndex.end() ? nullptr : propertyTrees[it->second].value;
}

const PropertyTree* PropertyTree::FindPropertyOwner(std::string_view key, std::string_view& leafKey) const {
    const PropertyTree* level = this;
    while (true) {
        if (level->propertyIndex.contains(key)) {
            leafKey = key;
            return level;
        }
        size_t slash = key.find('/');
        if (slash == std::string_view::npos) return nullptr;
        const PropertyTree* next = level->LiteralTree(key.substr(0, slash)).get();
        if (!next) {
            WarnUnresolved(key);
            return nullptr;
        }
        level = next;
        key = key.substr(slash + 1);
    }
}

std::shared_ptr<PropertyLeaf> PropertyTree::GetProperty(std::string_view key) const {
    std::string_view leafKey;
    const PropertyTree* owner = FindPropertyOwner(key, leafKey);
    return owner ? owner->LiteralProperty(leafKey) : nullptr;
}

std::shared_ptr<PropertyLeaf> PropertyTree::GetProperty(std::string_view key, bool create) {
    if (!create) return GetProperty(key);
    PropertyTree* level = this;
    while (true) {
        if (auto found = level->LiteralProperty(key)) return found;
        size_t slash = key.find('/');
        if (slash == std::string_view::npos || level->treeIndex.contains(key))
            return level->AddProperty(std::string(key), "");
        std::string_view first = key.substr(0, slash);
        std::shared_ptr<PropertyTree> next = level->LiteralTree(first);
        if (!next) next = level->AddPropertyTree(std::string(first));
        if (!next) return nullptr;  // refused: a leaf holds that key
        level = next.get();
        key = key.substr(slash + 1);
    }
}

std::shared_ptr<PropertyTree> PropertyTree::GetPropertyTree(std::string_view key) const {
    const PropertyTree* level = this;
    while (true) {
        if (auto found = level->LiteralTree(key)) return found;
        size_t slash = key.find('/');
        if (slash == std::string_view::npos) return nullptr;
        const PropertyTree* next = level->LiteralTree(key.substr(0, slash)).get();
        if (!next) {
            WarnUnresolved(key);
            return nullptr;
        }
        level = next;
        key = key.substr(slash + 1);
    }
}

bool PropertyTree::ContainsKey(std::string_view key) const {
    return propertyIndex.contains(key) || treeIndex.contains(key);
}

bool PropertyTree::ContainsPropertyKey(std::string_view key) const {
    return GetProperty(key) != nullptr;
}

bool PropertyTree::ContainsPropertyTreeKey(std::string_view key) const {
    return GetPropertyTree(key) != nullptr;
}

void PropertyTree::InsertProperty(std::string key, std::shared_ptr<PropertyLeaf> leaf) {
    propertyListeners.push_back(
        leaf->SmartPropertyValueChanged.Subscribe([this](PropertyLeaf&) { RaiseChanged(); }));
    propertyIndex.emplace(key, properties.size());
    properties.push_back({std::move(key), std::move(leaf)});
}

void PropertyTree::InsertTree(std::string key, std::shared_ptr<PropertyTree> tree) {
    treeListeners.push_back(tree->ObjectChanged.Subscribe([this] { RaiseChanged(); }));
    treeIndex.emplace(key, propertyTrees.size());
    propertyTrees.push_back({std::move(key), std::move(tree)});
}

void PropertyTree::EraseProperty(size_t index) {
    propertyIndex.erase(properties[index].key);
    properties.erase(properties.begin() + static_cast<std::ptrdiff_t>(index));
    propertyListeners.erase(propertyListeners.begin() + static_cast<std::ptrdiff_t>(index));
    for (auto& [key, i] : propertyIndex)
        if (i > index) --i;
}

void PropertyTree::EraseTree(size_t index) {
    treeIndex.erase(propertyTrees[index].key);
    propertyTrees.erase(propertyTrees.begin() + static_cast<std::ptrdiff_t>(index));
    treeListeners.erase(treeListeners.begin() + static_cast<std::ptrdiff_t>(index));
    for (auto& [key, i] : treeIndex)
        if (i > index) --i;
}

std::shared_ptr<PropertyLeaf> PropertyTree::AddProperty(std::string key, std::string value) {
    return AddProperty(std::move(key), std::make_shared<PropertyLeaf>(std::move(value)));
}

std::shared_ptr<PropertyLeaf> PropertyTree::AddProperty(std::string key,
                                                        std::shared_ptr<PropertyLeaf> property) {
    if (!property) {
        Exceptions::Throw(ArgumentNullException("property"));
        return nullptr;
    }
    if (propertyIndex.contains(key)) {
        Exceptions::Throw(ArgumentException(PropertyExists(key), "key"));
        return nullptr;
    }
    if (treeIndex.contains(key)) {
        Exceptions::Throw(ArgumentException(TreeExists(key), "key"));
        return nullptr;
    }
    InsertProperty(std::move(key), property);
    RaiseChanged();
    return property;
}

std::shared_ptr<PropertyLeaf> PropertyTree::AddOrUpdateProperty(std::string key, std::string value) {
    if (auto found = LiteralProperty(key)) {
        found->SetValue(std::move(value));
        return found;
    }
    return AddProperty(std::move(key), std::move(value));
}

bool PropertyTree::RemoveProperty(std::string_view key) {
    auto it = propertyIndex.find(key);
    if (it == propertyIndex.end()) return false;
    EraseProperty(it->second);
    RaiseChanged();
    return true;
}

std::shared_ptr<PropertyTree> PropertyTree::AddPropertyTree(std::string key) {
    return AddPropertyTree(std::move(key), std::make_shared<PropertyTree>());
}

bool PropertyTree::Reaches(const PropertyTree* target) const {
    if (this == target) return true;
    return std::any_of(propertyTrees.begin(), propertyTrees.end(),
                       [target](const TreeEntry& t) { return t.value->Reaches(target); });
}

std::shared_ptr<PropertyTree> PropertyTree::AddPropertyTree(std::string key,
                                                            std::shared_ptr<PropertyTree> tree) {
    if (!tree) {
        Exceptions::Throw(ArgumentNullException("propertyTree"));
        return nullptr;
    }
    if (treeIndex.contains(key)) {
        Exceptions::Throw(ArgumentException(TreeExists(key), "key"));
        return nullptr;
    }
    if (propertyIndex.contains(key)) {
        Exceptions::Throw(ArgumentException(PropertyExists(key), "key"));
        return nullptr;
    }
    // A tree inside itself would make every walk endless.
    if (tree->Reaches(this)) {
        Exceptions::Throw(ArgumentException(
            "A property tree cannot be added under itself (key '" + key + "').", "propertyTree"));
        return nullptr;
    }
    InsertTree(std::move(key), tree);
    RaiseChanged();
    return tree;
}

bool PropertyTree::RemovePropertyTree(std::string_view key) {
    auto it = treeIndex.find(key);
    if (it == treeIndex.end()) return false;
    EraseTree(it->second);
    RaiseChanged();
    return true;
}

void PropertyTree::Update(const PropertyTree& other) {
    if (&other == this) return;
    MergeState state;
    MergeFrom(other, state);
    // Restore in reverse, so a tree held twice gets its original flag back.
    for (auto it = state.held.rbegin(); it != state.held.rend(); ++it) it->first->disableEvents = it->second;
    for (auto& pending : state.events) pending.leaf->SendUpdateEvent(pending.oldValue);
    for (PropertyTree* tree : state.changed) tree->RaiseChanged();
}

void PropertyTree::MergeFrom(const PropertyTree& other, MergeState& state) {
    state.held.emplace_back(this, disableEvents);
    disableEvents = true;
    bool changed = false;

    // Walk copies: `other` may be part of this tree and change under the merge.
    const std::vector<TreeEntry> otherTrees = other.propertyTrees;
    const std::vector<PropertyEntry> otherProperties = other.properties;

    for (const auto& [key, subtree] : otherTrees) {
        if (auto mine = LiteralTree(key)) {
            if (mine.get() == subtree.get()) continue;
            state.keepAlive.push_back(mine);
            mine->MergeFrom(*subtree, state);
            continue;
        }
        if (auto it = propertyIndex.find(key); it != propertyIndex.end()) EraseProperty(it->second);
        InsertTree(key, subtree->Clone());
        changed = true;
    }

    for (const auto& [key, leaf] : otherProperties) {
        if (auto it = treeIndex.find(key); it != treeIndex.end()) {
            if (leaf->Value() == "null") {
                EraseTree(it->second);
                InsertProperty(key, leaf->Clone());
                changed = true;
            } else {
                Log::Warning(
                    "The change from PropertyTree to Property is not supported for values other than "
                    "'null'!");
            }
            continue;
        }
        if (auto mine = LiteralProperty(key)) {
            if (mine.get() == leaf.get()) continue;
            std::string old = mine->Value();
            mine->SetKind(leaf->Kind());
            if (mine->Update(leaf->Value())) state.events.push_back({mine, std::move(old)});
            continue;
        }
        InsertProperty(key, leaf->Clone());
        changed = true;
    }

    if (changed) state.changed.push_back(this);
}

std::vector<std::shared_ptr<PropertyTree>> PropertyTree::Containers() const {
    Exceptions::Throw(NotSupportedException(std::string(kContainerRemovedMessage)));
    return {};
}

std::shared_ptr<PropertyTree> PropertyTree::GetContainer(std::string_view) const {
    Exceptions::Throw(NotSupportedException(std::string(kContainerRemovedMessage)));
    return nullptr;
}

bool PropertyTree::ContainsContainerKey(std::string_view) const {
    Exceptions::Throw(NotSupportedException(std::string(kContainerRemovedMessage)));
    return false;
}

bool PropertyTree::RemoveContainer(std::string_view) {
    Exceptions::Throw(NotSupportedException(std::string(kContainerRemovedMessage)));
    return false;
}

}  // namespace Veldane
