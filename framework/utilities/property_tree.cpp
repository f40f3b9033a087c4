/*
 * Implements a tree of text leaves and subtrees, found by key or by slash-separated path, that
 * tells its parents when it changes. Each tree keeps leaves and subtrees in two vectors and, past
 * a size limit, may add a hash index over both. A leaf can stay plain text in its slot until
 * someone asks for the object. Code that inserts, erases or moves members must keep three things
 * in step: the owner pointer, the links from members back to the trees holding them, and the
 * index. Ordinary edits raise the change event after that work; a merge holds its events back
 * until it is complete.
 */
#include "framework/utilities/property_tree.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <utility>

#include "framework/logging/log.h"
#include "framework/utilities/exceptions.h"
#include "framework/utilities/work_counter.h"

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

// The trees raising their events on this thread, innermost last, each with whether it was
// destroyed meanwhile: a handler may destroy the tree, and its raise must then stop. Kept here
// rather than in each tree, which would cost every tree a pointer for a rare case.
struct Raise {
    // Used only for comparison by address, never followed, since the tree may be gone already.
    const PropertyTree* tree;
    bool gone;
};
thread_local std::vector<Raise> raising;

}  // namespace

// Open addressing over the entries' own keys: a slot holds 0 (empty) or 1 + (position << 1 | tree),
// so no key is copied. Removals rebuild it; they shift the vectors anyway.
class PropertyTree::KeyIndex {
public:
    explicit KeyIndex(const PropertyTree& tree) { Rebuild(tree, tree.Count()); }

    // Probes onward from the key's hash position until a key matches or an empty slot proves it
    // absent. The tree is passed in because slots hold positions, not text: the index is valid
    // only while the entries keep the order they had when it was built.
    std::optional<Slot> Find(const PropertyTree& tree, std::string_view key) const {
        const size_t mask = slots.size() - 1;
        for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
            WorkCounter::Add(1);
            const uint32_t code = slots[i];
            if (code == 0) return std::nullopt;
            const Slot slot = Decode(code);
            if (KeyOf(tree, slot) == key) return slot;
        }
    }

    void Add(const PropertyTree& tree, Slot slot) {
        // At least half of the slots stay empty, which is what ends the probe loop in Find. With
        // 16 slots the ninth entry gives (8 + 1) * 2 = 18 > 16, and the rebuild goes to 32.
        if ((used + 1) * 2 > slots.size()) {
            Rebuild(tree, used + 1);
            return;  // the rebuild saw the new entry
        }
        Place(KeyOf(tree, slot), Encode(slot));
    }

private:
    static size_t Hash(std::string_view key) { return std::hash<std::string_view>{}(key); }
    // Adding 1 keeps 0 free for an empty slot. A subtree at position 3 becomes (3 << 1 | 1) + 1 =
    // 8; Decode takes 8 back to 7, whose low bit says subtree and whose remaining bits give 3.
    static uint32_t Encode(Slot slot) { return static_cast<uint32_t>((slot.index << 1 | slot.tree) + 1); }
    static Slot Decode(uint32_t code) { return {((code - 1) & 1) != 0, (code - 1) >> 1}; }
    static std::string_view KeyOf(const PropertyTree& tree, Slot slot) {
        return slot.tree ? tree.propertyTrees[slot.index].key : tree.properties[slot.index].key;
    }

    void Place(std::string_view key, uint32_t code) {
        const size_t mask = slots.size() - 1;
        size_t i = Hash(key) & mask;
        while (slots[i] != 0) i = (i + 1) & mask;
        slots[i] = code;
        ++used;
    }

    void Rebuild(const PropertyTree& tree, size_t count) {
        // The size stays a power of two, so that masking a hash with size - 1 gives a valid slot.
        size_t size = 16;
        while (size < count * 2) size *= 2;
        slots.assign(size, 0);
        used = 0;
        WorkCounter::Add(tree.Count());
        for (size_t i = 0; i < tree.properties.size(); ++i) Place(tree.properties[i].key, Encode({false, i}));
        for (size_t i = 0; i < tree.propertyTrees.size(); ++i)
            Place(tree.propertyTrees[i].key, Encode({true, i}));
    }

    std::vector<uint32_t> slots;
    size_t used = 0;
};

namespace {

// The index an array member's key names: canonical decimal only ("0", "17", never "017").
std::optional<size_t> PositionOf(std::string_view key) {
    // Nine digits at most keep the value below 1,000,000,000, so the sum cannot overflow.
    if (key.empty() || key.size() > 9 || (key.size() > 1 && key[0] == '0')) return std::nullopt;
    size_t value = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<size_t>(c - '0');
    }
    return value;
}

}  // namespace

// Overwrites the bytes without releasing what they held, so the slot must be new or cleared at
// this point. Short text goes in place; longer text gets its own block, with pointer and size in
// the bytes and the heap marker where the length would be.
void PropertyTree::LeafSlot::PutText(std::string_view value) {
    if (value.size() <= kInline) {
        std::memcpy(bytes, value.data(), value.size());
        bytes[kLengthAt] = static_cast<unsigned char>(value.size());
    } else {
        char* data = new char[value.size()];
        std::memcpy(data, value.data(), value.size());
        const size_t size = value.size();
        std::memcpy(bytes, &data, sizeof data);
        std::memcpy(bytes + sizeof data, &size, sizeof size);
        bytes[kLengthAt] = kHeap;
    }
    SetState(State::Text);
}

std::string_view PropertyTree::LeafSlot::TextView() const {
    if (bytes[kLengthAt] != kHeap) return {reinterpret_cast<const char*>(bytes), bytes[kLengthAt]};
    const char* data;
    size_t size;
    std::memcpy(&data, bytes, sizeof data);
    std::memcpy(&size, bytes + sizeof data, sizeof size);
    return {data, size};
}

void PropertyTree::LeafSlot::FreeText() const {
    if (bytes[kLengthAt] != kHeap) return;
    char* data;
    std::memcpy(&data, bytes, sizeof data);
    delete[] data;
    // With the marker gone, a second call returns early instead of deleting the block again.
    bytes[kLengthAt] = 0;
}

std::optional<uint8_t> PropertyTree::LeafSlot::StoredKind() const {
    if (!(bytes[kFlagsAt] & kHasKind)) return std::nullopt;
    return bytes[kKindAt];
}

// Changes only the has-kind bit and leaves the other flag bits alone. A kind of 0 and no kind both
// store 0 in the kind byte; the bit tells them apart.
void PropertyTree::LeafSlot::StoreKind(std::optional<uint8_t> value) {
    bytes[kKindAt] = value.value_or(0);
    bytes[kFlagsAt] =
        static_cast<unsigned char>(value ? bytes[kFlagsAt] | kHasKind : bytes[kFlagsAt] & ~kHasKind);
}

PropertyTree::LeafSlot::LeafSlot(std::string_view value, std::optional<uint8_t> kind) {
    StoreKind(kind);
    PutText(value);
}

PropertyTree::LeafSlot::LeafSlot(std::shared_ptr<PropertyLeaf> value) {
    if (!value) return;
    // The shared_ptr is built inside raw bytes, so nothing destroys it by itself; Clear has to
    // call its destructor.
    new (bytes) std::shared_ptr<PropertyLeaf>(std::move(value));
    SetState(State::Leaf);
}

PropertyTree::LeafSlot::LeafSlot(const LeafSlot& other) {
    Assign(other);
}

PropertyTree::LeafSlot& PropertyTree::LeafSlot::operator=(const LeafSlot& other) {
    if (this != &other) {
        Clear();
        Assign(other);
    }
    return *this;
}

PropertyTree::LeafSlot& PropertyTree::LeafSlot::operator=(LeafSlot&& other) noexcept {
    if (this != &other) {
        Clear();
        Steal(other);
    }
    return *this;
}

// Expects a slot that holds nothing, as it releases nothing. Text is duplicated, but a made leaf
// ends up shared by both slots; CloneSlot is the way to an independent one. The owner is not
// copied.
void PropertyTree::LeafSlot::Assign(const LeafSlot& other) {
    StoreKind(other.StoredKind());
    if (other.CurrentState() == State::Text) {
        PutText(other.TextView());
    } else if (other.CurrentState() == State::Leaf) {
        new (bytes) std::shared_ptr<PropertyLeaf>(other.LeafRef());
        SetState(State::Leaf);
    }
}

void PropertyTree::LeafSlot::StealLeaf(LeafSlot& other) {
    new (bytes) std::shared_ptr<PropertyLeaf>(std::move(other.LeafRef()));
    bytes[kKindAt] = other.bytes[kKindAt];
    bytes[kFlagsAt] = other.bytes[kFlagsAt];
    // The moved-from shared_ptr is null but still an object in the bytes, so it is destroyed here
    // and the source becomes empty.
    other.Clear();
}

void PropertyTree::LeafSlot::Clear() {
    if (CurrentState() == State::Text) {
        FreeText();
    } else if (CurrentState() == State::Leaf) {
        LeafRef().~shared_ptr();
    }
    SetState(State::Empty);
}

// Turns stored text into a real leaf on first demand; an empty slot or an already made leaf is
// left as it is. It is const because readers trigger it, so even a lookup can change what the slot
// holds.
void PropertyTree::LeafSlot::Make() const {
    if (CurrentState() != State::Text) return;
    // Built before FreeText, since TextView points into the storage about to be released. If this
    // allocation throws, the text is still intact.
    auto made = std::make_shared<PropertyLeaf>(std::string(TextView()), StoredKind());
    FreeText();
    new (bytes) std::shared_ptr<PropertyLeaf>(std::move(made));
    SetState(State::Leaf);
    // Without this link, a later change to the leaf would not reach the tree that holds it.
    if (owner) LeafRef()->Sinks().Attach(owner);
}

PropertyLeaf* PropertyTree::LeafSlot::get() const {
    Make();
    return Made();
}

// Hands out shared ownership, making the leaf first if the slot holds text. An empty slot gives
// null.
PropertyTree::LeafSlot::operator std::shared_ptr<PropertyLeaf>() const {
    Make();
    return CurrentState() == State::Leaf ? LeafRef() : nullptr;
}

// Reads the value without making a leaf. The view points into the slot or its leaf, so it must not
// be kept across a change to either.
std::string_view PropertyTree::LeafSlot::Text() const {
    if (CurrentState() == State::Text) return TextView();
    return CurrentState() == State::Leaf ? std::string_view(LeafRef()->Value()) : std::string_view();
}

// Once a leaf exists its own kind counts, because SetKind on the leaf does not update the byte in
// the slot.
std::optional<uint8_t> PropertyTree::LeafSlot::Kind() const {
    if (CurrentState() == State::Leaf) return LeafRef()->Kind();
    return StoredKind();
}

// Gives an independent copy. A made leaf is cloned, while text stays text, so copying a tree does
// not create leaf objects nobody has asked for.
PropertyTree::LeafSlot PropertyTree::CloneSlot(const LeafSlot& slot) {
    if (PropertyLeaf* made = slot.Made()) return LeafSlot(made->Clone());
    return LeafSlot(slot.Text(), slot.Kind());
}

PropertyTree::PropertyTree() = default;

PropertyTree::PropertyTree(bool sequentialLayout) : sequentialLayout(sequentialLayout) {}

PropertyTree::PropertyTree(bool sequentialLayout, TreeArena* arena)
    : properties(TreeAllocator<PropertyEntry>(arena)),
      propertyTrees(TreeAllocator<TreeEntry>(arena)),
      sequentialLayout(sequentialLayout) {}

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

// Takes the members but not the parents: the source stays where it was held, now empty, and the
// new tree starts without a parent.
PropertyTree::PropertyTree(PropertyTree&& other) noexcept : sequentialLayout(other.sequentialLayout) {
    TakeMembers(other);
}

PropertyTree& PropertyTree::operator=(PropertyTree&& other) noexcept {
    if (this == &other) return *this;
    // Must come before the vectors are cleared. A leaf or subtree that someone else still holds
    // would otherwise keep a link to a tree that no longer contains it.
    DetachMembers();
    properties.clear();
    propertyTrees.clear();
    sequentialLayout = other.sequentialLayout;
    TakeMembers(other);
    RaiseChanged();
    return *this;
}

PropertyTree::~PropertyTree() {
    for (auto& raise : raising)
        if (raise.tree == this) raise.gone = true;  // a raise further out on this tree stops too
    DetachMembers();
}

// Removes this tree from the back links of its members. Only made leaves have such a link; text
// slots know their tree through the owner pointer alone.
void PropertyTree::DetachMembers() {
    for (auto& p : properties)
        if (PropertyLeaf* leaf = p.value.Made()) leaf->Sinks().Detach(this);
    for (auto& t : propertyTrees)
        if (t.value) t.value->parents.Detach(this);
}

// Moves both vectors over and then repoints each member from the old tree to this one. The
// source's index is dropped because its entries are gone, and this tree's own is built afresh. No
// event is raised here; move assignment does that itself.
void PropertyTree::TakeMembers(PropertyTree& other) {
    properties = std::move(other.properties);
    propertyTrees = std::move(other.propertyTrees);
    other.properties.clear();
    other.propertyTrees.clear();
    other.index.reset();
    for (auto& p : properties) {
        p.value.owner = this;
        if (PropertyLeaf* leaf = p.value.Made()) leaf->Sinks().Replace(&other, this);
    }
    for (auto& t : propertyTrees) t.value->parents.Replace(&other, this);
    index.reset();
    RefreshIndex();
}

// Deep copy: leaves and subtrees are cloned, so later edits on either side stay separate. The
// insert helpers raise no event and skip the duplicate check, which the source's own keys do not
// need.
void PropertyTree::CopyFrom(const PropertyTree& other) {
    sequentialLayout = other.sequentialLayout;
    properties.reserve(other.properties.size());
    propertyTrees.reserve(other.propertyTrees.size());
    for (const auto& p : other.properties) InsertProperty(p.key, CloneSlot(p.value));
    for (const auto& t : other.propertyTrees) InsertTree(t.key, t.value->Clone());
}

void PropertyTree::SetSequentialLayout(bool value) {
    sequentialLayout = value;
    RefreshIndex();
}

// Builds an index only if there is none, the layout is not sequential and the count is above
// kIndexFrom. An existing index is kept as it is, so code that shifts positions has to reset it
// first.
void PropertyTree::RefreshIndex() {
    if (!index && !sequentialLayout && Count() > kIndexFrom) index = std::make_unique<KeyIndex>(*this);
}

// Takes over ready-made entries, skipping the ones without a value. A tree that already has
// members goes through the checked add calls, with a duplicate test and an event for each entry.
// An empty tree takes them in bulk, comparing no keys and raising no event.
void PropertyTree::AdoptMembers(std::span<PropertyEntry> leaves, std::span<TreeEntry> subtrees) {
    if (!Empty()) {
        for (auto& p : leaves)
            if (p.value) AddSlot(std::move(p.key), std::move(p.value));
        for (auto& t : subtrees)
            if (t.value) AddPropertyTree(std::string(t.key), std::move(t.value));
        return;
    }
    // Counts the entries that will really be kept, so the reservation is not larger than needed.
    auto live = [](const auto& list) {
        size_t n = 0;
        for (const auto& entry : list) n += entry.value ? 1 : 0;
        return n;
    };
    properties.reserve(live(leaves));
    propertyTrees.reserve(live(subtrees));
    for (auto& p : leaves) {
        if (!p.value) continue;
        properties.push_back(std::move(p));
        auto& slot = properties.back().value;
        slot.owner = this;
        if (PropertyLeaf* leaf = slot.Made()) leaf->Sinks().Attach(this);
    }
    for (auto& t : subtrees) {
        if (!t.value) continue;
        t.value->parents.Attach(this);
        propertyTrees.push_back(std::move(t));
    }
    WorkCounter::Add(leaves.size() + subtrees.size());
    RefreshIndex();
}

// Runs this tree's own handlers first, then tells each parent through MemberChanged. While events
// are disabled it does nothing.
void PropertyTree::RaiseChanged() {
    if (disableEvents) return;
    // The entry is addressed by position, not by reference, because a nested raise on this thread
    // can grow the vector and move its elements.
    const size_t mine = raising.size();
    raising.push_back({this, false});
    struct Pop {
        size_t at;
        ~Pop() { raising.resize(at); }  // also when a handler throws
    } pop{mine};
    ObjectChanged.Invoke();
    // `gone` is tested before `parents` is touched, as a handler may have destroyed this tree.
    // With parents A and B, if A detaches during its call and B moves to position 0, `i` stays 0
    // and B is told next.
    for (size_t i = 0; !raising[mine].gone && i < parents.Size();) {
        PropertyTree* parent = parents[i];
        parent->MemberChanged();
        if (!raising[mine].gone && i < parents.Size() && parents[i] == parent)
            ++i;  // stays put when it detached
    }
}

// Looks the key up literally on this level only, without splitting at slashes. It uses the index
// if there is one, then the position shortcut for sequential trees, then a scan of leaves followed
// by subtrees.
std::optional<PropertyTree::Slot> PropertyTree::Find(std::string_view key) const {
    if (index) return index->Find(*this, key);
    if (sequentialLayout) {
        // Arrays read from JSON keep each kind's members at their own position when unmixed.
        if (auto at = PositionOf(key)) {
            // The key at that position is compared, so a wrong guess only costs the scan. In a
            // mixed array with leaf 0, subtree 1 and leaf 2, key "2" sits at leaf position 1;
            // position 2 does not exist and the scan finds it.
            if (*at < properties.size() && properties[*at].key == key) return Slot{false, *at};
            if (*at < propertyTrees.size() && propertyTrees[*at].key == key) return Slot{true, *at};
        }
    }
    WorkCounter::Add(Count());
    for (size_t i = 0; i < properties.size(); ++i)
        if (properties[i].key == key) return Slot{false, i};
    for (size_t i = 0; i < propertyTrees.size(); ++i)
        if (propertyTrees[i].key == key) return Slot{true, i};
    return std::nullopt;
}

bool PropertyTree::HasLeaf(std::string_view key) const {
    auto slot = Find(key);
    return slot && !slot->tree;
}

bool PropertyTree::HasTree(std::string_view key) const {
    auto slot = Find(key);
    return slot && slot->tree;
}

std::shared_ptr<PropertyLeaf> PropertyTree::LiteralProperty(std::string_view key) const {
    auto slot = Find(key);
    if (!slot || slot->tree) return nullptr;
    // The conversion to shared_ptr makes the leaf if the slot still holds text. HasLeaf answers
    // without doing so.
    return properties[slot->index].value;
}

std::shared_ptr<PropertyTree> PropertyTree::LiteralTree(std::string_view key) const {
    auto slot = Find(key);
    return slot && slot->tree ? propertyTrees[slot->index].value : nullptr;
}

// Tries the whole remaining key as a leaf before splitting it, so a leaf whose key contains a
// slash wins over a path. For "a/b/c" that means leaf "a/b/c", then inside subtree "a" leaf "b/c",
// then inside "b" leaf "c". A missing subtree on the way is logged; a missing last part just gives
// null. `leafKey` is a view into the caller's text.
const PropertyTree* PropertyTree::FindPropertyOwner(std::string_view key, std::string_view& leafKey) const {
    const PropertyTree* level = this;
    while (true) {
        if (level->HasLeaf(key)) {
            leafKey = key;
            return level;
        }
        size_t slash = key.find('/');
        if (slash == std::string_view::npos) return nullptr;
        // The raw pointer outlives the temporary shared_ptr because the level above still holds
        // the subtree.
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

// With `create`, missing subtrees are added along the path and the leaf starts as empty text. On
// an empty tree "a/b" adds subtree "a", then leaf "b" in it. Each addition raises its own change
// event.
std::shared_ptr<PropertyLeaf> PropertyTree::GetProperty(std::string_view key, bool create) {
    if (!create) return GetProperty(key);
    PropertyTree* level = this;
    while (true) {
        if (auto found = level->LiteralProperty(key)) return found;
        size_t slash = key.find('/');
        // If a subtree already holds the whole remaining key, the path is not split; AddProperty
        // then refuses the key as a duplicate.
        if (slash == std::string_view::npos || level->HasTree(key))
            return level->AddProperty(std::string(key), "");
        std::string_view first = key.substr(0, slash);
        std::shared_ptr<PropertyTree> next = level->LiteralTree(first);
        if (!next) next = level->AddPropertyTree(std::string(first));
        if (!next) return nullptr;  // refused: a leaf holds that key
        level = next.get();
        key = key.substr(slash + 1);
    }
}

// Follows the same order as the leaf lookup: the whole remaining key as a subtree first, then its
// first segment as the next level.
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

// Answers for this level and for either sort of member. The two checks below follow paths, and can
// log a warning when a subtree on the way is missing.
bool PropertyTree::ContainsKey(std::string_view key) const {
    return Find(key).has_value();
}

bool PropertyTree::ContainsPropertyKey(std::string_view key) const {
    return GetProperty(key) != nullptr;
}

bool PropertyTree::ContainsPropertyTreeKey(std::string_view key) const {
    return GetPropertyTree(key) != nullptr;
}

// Adds without a duplicate check and without an event, so callers do both as needed. The entry has
// to be in the vector before the index is updated, because the index reads the key from there.
void PropertyTree::InsertProperty(PropertyKey key, LeafSlot leaf) {
    leaf.owner = this;
    if (PropertyLeaf* made = leaf.Made()) made->Sinks().Attach(this);
    properties.push_back({std::move(key), std::move(leaf)});
    if (index) {
        index->Add(*this, {false, properties.size() - 1});
    } else {
        RefreshIndex();
    }
}

// Subtree counterpart of InsertProperty; `tree` must not be null, as its parent list is used at
// once.
void PropertyTree::InsertTree(PropertyKey key, std::shared_ptr<PropertyTree> tree) {
    tree->parents.Attach(this);
    propertyTrees.push_back({std::move(key), std::move(tree)});
    if (index) {
        index->Add(*this, {true, propertyTrees.size() - 1});
    } else {
        RefreshIndex();
    }
}

// Detaches first, so a leaf someone still holds stops reporting to this tree. The index is dropped
// because later entries move down one position and its stored positions would be wrong.
void PropertyTree::EraseProperty(size_t at) {
    if (PropertyLeaf* leaf = properties[at].value.Made()) leaf->Sinks().Detach(this);
    WorkCounter::Add(properties.size() - at);
    properties.erase(properties.begin() + static_cast<std::ptrdiff_t>(at));
    index.reset();
    RefreshIndex();
}

void PropertyTree::EraseTree(size_t at) {
    propertyTrees[at].value->parents.Detach(this);
    WorkCounter::Add(propertyTrees.size() - at);
    propertyTrees.erase(propertyTrees.begin() + static_cast<std::ptrdiff_t>(at));
    index.reset();
    RefreshIndex();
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
    return AddSlot(PropertyKey(key), property) ? property : nullptr;
}

// Leaves and subtrees share one set of keys, so either sort of member blocks the new key. The
// event comes after the insertion, so handlers already find the entry.
bool PropertyTree::AddSlot(PropertyKey key, LeafSlot leaf) {
    if (auto slot = Find(key)) {
        Exceptions::Throw(ArgumentException(slot->tree ? TreeExists(key) : PropertyExists(key), "key"));
        return false;
    }
    InsertProperty(std::move(key), std::move(leaf));
    RaiseChanged();
    return true;
}

// Updates an existing leaf in place, so code holding that leaf sees the new value. The key is
// taken literally, not as a path, and a subtree under it makes AddProperty refuse.
std::shared_ptr<PropertyLeaf> PropertyTree::AddOrUpdateProperty(std::string key, std::string value) {
    if (auto found = LiteralProperty(key)) {
        found->SetValue(std::move(value));
        return found;
    }
    return AddProperty(std::move(key), std::move(value));
}

bool PropertyTree::RemoveProperty(std::string_view key) {
    auto slot = Find(key);
    if (!slot || slot->tree) return false;
    EraseProperty(slot->index);
    RaiseChanged();
    return true;
}

std::shared_ptr<PropertyTree> PropertyTree::AddPropertyTree(std::string key) {
    return AddPropertyTree(std::move(key), std::make_shared<PropertyTree>());
}

// Whether `target` is this tree or holds it somewhere above: a walk up the parents, which is as
// long as the tree is deep, instead of a walk down the whole subtree being added.
bool PropertyTree::Reaches(const PropertyTree* target) const {
    std::vector<const PropertyTree*> pending{this};
    std::vector<const PropertyTree*> seen;
    while (!pending.empty()) {
        const PropertyTree* tree = pending.back();
        pending.pop_back();
        WorkCounter::Add(1);
        if (tree == target) return true;
        // A tree can have several parents, so the walk may meet one twice. With this tree under B
        // and C, and both under A, A's parents are queued only the first time.
        if (std::find(seen.begin(), seen.end(), tree) != seen.end()) continue;
        seen.push_back(tree);
        for (size_t i = 0; i < tree->parents.Size(); ++i) pending.push_back(tree->parents[i]);
    }
    return false;
}

// The given tree itself is stored, not a copy, so one tree can sit under several parents and
// report its changes to all of them. Null, a taken key and a cycle are refused before anything
// changes.
std::shared_ptr<PropertyTree> PropertyTree::AddPropertyTree(std::string key,
                                                            std::shared_ptr<PropertyTree> tree) {
    if (!tree) {
        Exceptions::Throw(ArgumentNullException("propertyTree"));
        return nullptr;
    }
    if (auto slot = Find(key)) {
        Exceptions::Throw(ArgumentException(slot->tree ? TreeExists(key) : PropertyExists(key), "key"));
        return nullptr;
    }
    // A tree inside itself would make every walk endless.
    if (Reaches(tree.get())) {
        Exceptions::Throw(ArgumentException(
            "A property tree cannot be added under itself (key '" + key + "').", "propertyTree"));
        return nullptr;
    }
    InsertTree(PropertyKey(key), tree);
    RaiseChanged();
    return tree;
}

bool PropertyTree::RemovePropertyTree(std::string_view key) {
    auto slot = Find(key);
    if (!slot || !slot->tree) return false;
    EraseTree(slot->index);
    RaiseChanged();
    return true;
}

// Merges `other` into this tree in two phases. MergeFrom first changes the data with events off
// and records what happened; then the flags are restored and the events go out, so handlers see
// the finished merge rather than a half-done one.
void PropertyTree::Update(const PropertyTree& other) {
    if (&other == this) return;
    MergeState state;
    MergeFrom(other, state);
    // Restore in reverse, so a tree held twice gets its original flag back.
    for (auto it = state.held.rbegin(); it != state.held.rend(); ++it) it->first->disableEvents = it->second;
    for (auto& pending : state.events) pending.leaf->SendUpdateEvent(pending.oldValue);
    // Inner trees come first, since MergeFrom adds a tree to this list only after its subtrees are
    // done.
    for (PropertyTree* tree : state.changed) tree->RaiseChanged();
}

// Merges one level and recurses into subtrees that exist on both sides. Members that `other` lacks
// are kept. Inserted values and subtrees are clones, so the two trees do not become linked.
void PropertyTree::MergeFrom(const PropertyTree& other, MergeState& state) {
    // The old flag has to be recorded before the next line overwrites it.
    state.held.emplace_back(this, disableEvents);
    disableEvents = true;
    bool changed = false;

    // Walk copies: `other` may be part of this tree and change under the merge.
    const TreeList otherTrees = other.propertyTrees;
    const PropertyList otherProperties = other.properties;

    for (const auto& [key, subtree] : otherTrees) {
        if (auto mine = LiteralTree(key)) {
            // The same subtree is held on both sides, so there is nothing to merge.
            if (mine.get() == subtree.get()) continue;
            // Keeps the subtree alive until Update has finished, because the state also refers to
            // it by raw pointer and a handler may remove it from the tree.
            state.keepAlive.push_back(mine);
            mine->MergeFrom(*subtree, state);
            continue;
        }
        // A subtree replaces a leaf of the same key without conditions; the other direction below
        // is allowed only for the text "null".
        if (auto slot = Find(key); slot && !slot->tree) EraseProperty(slot->index);
        InsertTree(key, subtree->Clone());
        changed = true;
    }

    for (const auto& [key, leaf] : otherProperties) {
        if (auto slot = Find(key); slot && slot->tree) {
            if (leaf.Text() == "null") {
                EraseTree(slot->index);
                InsertProperty(key, CloneSlot(leaf));
                changed = true;
            } else {
                Log::Warning(
                    "The change from PropertyTree to Property is not supported for values other than "
                    "'null'!");
            }
            continue;
        }
        if (auto mine = LiteralProperty(key)) {
            // Copied slots share their made leaves, so comparing pointers recognises a leaf held
            // by both sides.
            if (mine.get() == leaf.Made()) continue;
            // The old value is saved before the update, because the event sent later has to report
            // it. The kind is set even if the text turns out to be the same; an event is queued
            // only when Update returns true.
            std::string old = mine->Value();
            mine->SetKind(leaf.Kind());
            if (mine->Update(std::string(leaf.Text()))) state.events.push_back({mine, std::move(old)});
            continue;
        }
        InsertProperty(key, CloneSlot(leaf));
        changed = true;
    }

    // Records added or replaced members only. A leaf that merely got a new value is reported
    // through its own queued event.
    if (changed) state.changed.push_back(this);
}

// The container calls from here on do no lookup; each one raises NotSupportedException with the
// same message.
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

// Tells each tree holding the leaf that a member changed. As in RaiseChanged, the position
// advances only if the same sink is still there, so one that detaches during its call does not
// cause the next to be skipped.
void ChangeSinks::Notify() const {
    for (size_t i = 0; i < Size();) {
        PropertyTree* sink = (*this)[i];
        sink->MemberChanged();
        if (i < Size() && (*this)[i] == sink) ++i;
    }
}

}  // namespace Veldane
