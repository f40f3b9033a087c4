#pragma once
// The in-memory form of configuration and of parsed JSON: text leaves (`SmartProperty<std::string>`)
// and subtrees, each kept in insertion order. A key names either a leaf or a subtree at one level,
// never both. Lookups take a key or a '/'-separated path: a key that exists literally at a level
// wins, otherwise the first segment is taken as a subtree and the rest is resolved inside it.
//
// Trees and leaves are shared objects (`std::shared_ptr`): a caller that holds a leaf keeps seeing
// its value change when the tree is updated, which is how watchers of a setting work. Copying a
// tree copies its content deeply and none of its listeners.
//
// A leaf nobody has asked for is only its text and kind inside the tree's entry (`LeafSlot`): the
// leaf object, with its events, is made the first time a caller reaches for it, and from then on
// the entry holds it like any other. Reading the text and kind (`Text`, `Kind`) makes nothing.
// Making a leaf changes the entry, so two threads must not reach for leaves of one tree at once.
//
// `ObjectChanged` is raised when a leaf or subtree is added, removed or replaced at this level, when
// one of its leaves changes value, and when a subtree raises its own; not while `EventsDisabled`.
// `Update` merges another tree in with events held back, then announces every changed leaf with
// its old value.
//
// A tree tells the trees that hold it of its changes through `ChangeSinks`, after its own
// `ObjectChanged`, in the order they attached; leaves do the same. Keys are found by a scan in
// small trees and by a hash index over the entries' own keys in objects past `kIndexFrom`
// members; a sequential tree first tries the member at the key's position.
//
// A tree the JSON reader made lives in its document's `TreeArena` with its member lists; the
// lists then grow inside the arena. Copies are on the heap.
//
// Errors (a duplicate key, a missing argument, the removed container members) go through
// `Exceptions::Throw`: they raise when diagnostics say so, otherwise they are logged and the call
// does nothing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "framework/utilities/change_sinks.h"
#include "framework/utilities/property_key.h"
#include "framework/utilities/smart_property.h"
#include "framework/utilities/tree_arena.h"

namespace Veldane {

using PropertyLeaf = SmartProperty<std::string>;

class PropertyTree {
public:
    // Reads like a `std::shared_ptr<PropertyLeaf>`; dereferencing it makes the leaf if needed.
    class LeafSlot {
    public:
        LeafSlot() {}
        LeafSlot(std::string_view text, std::optional<uint8_t> kind);
        LeafSlot(std::shared_ptr<PropertyLeaf> leaf);  // NOLINT: a leaf is a made slot
        // A copy shares a made leaf and copies a text; it belongs to no tree.
        LeafSlot(const LeafSlot& other);
        LeafSlot& operator=(const LeafSlot& other);
        LeafSlot(LeafSlot&& other) noexcept { Steal(other); }
        LeafSlot& operator=(LeafSlot&& other) noexcept;
        ~LeafSlot() {
            if (CurrentState() == State::Leaf || (CurrentState() == State::Text && bytes[kLengthAt] == kHeap))
                Clear();
        }

        PropertyLeaf* get() const;
        PropertyLeaf& operator*() const { return *get(); }
        PropertyLeaf* operator->() const { return get(); }
        operator std::shared_ptr<PropertyLeaf>() const;  // NOLINT: hands out the leaf itself
        explicit operator bool() const { return CurrentState() != State::Empty; }
        void reset() { Clear(); }

        std::string_view Text() const;
        std::optional<uint8_t> Kind() const;
        // The leaf when it has been made, else null; makes nothing.
        PropertyLeaf* Made() const { return CurrentState() == State::Leaf ? LeafRef().get() : nullptr; }

    private:
        friend class PropertyTree;
        enum class State : uint8_t { Empty, Text, Leaf };
        void Make() const;
        void Clear();
        void Assign(const LeafSlot& other);
        // The owner moves along: entries move when their tree's list grows. Every form is plain
        // bytes to move except the leaf's shared pointer, which is moved as itself.
        void Steal(LeafSlot& other) {
            owner = other.owner;
            if (other.CurrentState() == State::Leaf) return StealLeaf(other);
            std::memcpy(bytes, other.bytes, sizeof bytes);
            other.bytes[kLengthAt] = 0;  // the heap text, if any, is ours now
            other.SetState(State::Empty);
        }
        void StealLeaf(LeafSlot& other);

        // 24 bytes hold a text of up to 21 bytes in place (its length in byte 21), a longer one as
        // pointer and length (byte 21 marks it), or the made leaf; byte 22 keeps the kind and
        // byte 23 the state and whether there is a kind. Most scalars fit, and an entry stays at
        // 32 bytes.
        static constexpr size_t kInline = 21;
        static constexpr size_t kLengthAt = 21;
        static constexpr size_t kKindAt = 22;
        static constexpr size_t kFlagsAt = 23;
        static constexpr unsigned char kHeap = 0xFF;
        static constexpr unsigned char kHasKind = 4;

        State CurrentState() const { return static_cast<State>(bytes[kFlagsAt] & 3); }
        void SetState(State value) const {
            bytes[kFlagsAt] =
                static_cast<unsigned char>((bytes[kFlagsAt] & ~3u) | static_cast<unsigned>(value));
        }
        std::optional<uint8_t> StoredKind() const;
        void StoreKind(std::optional<uint8_t> value);
        std::shared_ptr<PropertyLeaf>& LeafRef() const {
            return *std::launder(reinterpret_cast<std::shared_ptr<PropertyLeaf>*>(bytes));
        }
        void PutText(std::string_view value);  // into an empty slot
        std::string_view TextView() const;
        void FreeText() const;

        alignas(std::shared_ptr<PropertyLeaf>) mutable unsigned char bytes[24] = {};
        PropertyTree* owner = nullptr;  // told of the leaf's changes once it is made
    };

    struct PropertyEntry {
        PropertyKey key;
        LeafSlot value;
    };
    struct TreeEntry {
        PropertyKey key;
        std::shared_ptr<PropertyTree> value;
    };

    PropertyTree();
    explicit PropertyTree(bool sequentialLayout);
    // A tree whose member lists live in `arena` (see `TreeArena`), for a reader that makes the
    // tree itself there.
    PropertyTree(bool sequentialLayout, TreeArena* arena);
    PropertyTree(const PropertyTree& other);
    PropertyTree& operator=(const PropertyTree& other);
    PropertyTree(PropertyTree&& other) noexcept;
    PropertyTree& operator=(PropertyTree&& other) noexcept;
    virtual ~PropertyTree();

    std::shared_ptr<PropertyTree> Clone() const { return std::make_shared<PropertyTree>(*this); }

    // True for a tree read from a JSON array; its keys are "0", "1", ... in order.
    bool HasSequentialLayout() const { return sequentialLayout; }
    void SetSequentialLayout(bool value);

    // Lookups. A path whose first segment is missing logs a warning; a missing single key is silent.
    std::shared_ptr<PropertyLeaf> GetProperty(std::string_view key) const;
    // With `create`, missing subtrees on the way and the leaf itself (empty) are created.
    std::shared_ptr<PropertyLeaf> GetProperty(std::string_view key, bool create);
    std::shared_ptr<PropertyTree> GetPropertyTree(std::string_view key) const;
    // Literal keys at this level only.
    bool ContainsKey(std::string_view key) const;
    bool ContainsPropertyKey(std::string_view key) const;
    bool ContainsPropertyTreeKey(std::string_view key) const;

    // Literal keys at this level. Each returns what was added, or nothing when refused.
    std::shared_ptr<PropertyLeaf> AddProperty(std::string key, std::string value);
    std::shared_ptr<PropertyLeaf> AddProperty(std::string key, std::shared_ptr<PropertyLeaf> property);
    // Sets the value of an existing leaf (raising its events) or adds one.
    std::shared_ptr<PropertyLeaf> AddOrUpdateProperty(std::string key, std::string value);
    bool RemoveProperty(std::string_view key);
    std::shared_ptr<PropertyTree> AddPropertyTree(std::string key, std::shared_ptr<PropertyTree> tree);
    std::shared_ptr<PropertyTree> AddPropertyTree(std::string key);
    bool RemovePropertyTree(std::string_view key);

    // Merges `other` into this tree: subtrees recursively, leaves by value. A leaf over a subtree
    // replaces it only when its value is "null". `other` is copied, never shared.
    void Update(const PropertyTree& other);

    // Fills an empty tree in one step, for a reader that built the members itself: no events, no
    // checks. The caller guarantees distinct keys across both lists and subtrees that are new
    // (none of them can reach this tree). A tree that is not empty takes them one by one, checked.
    // Entries without a value are skipped (how a reader drops a member that a later one repeats);
    // the others are moved out.
    void AdoptMembers(std::span<PropertyEntry> leaves, std::span<TreeEntry> subtrees);

    using PropertyList = std::vector<PropertyEntry, TreeAllocator<PropertyEntry>>;
    using TreeList = std::vector<TreeEntry, TreeAllocator<TreeEntry>>;
    const PropertyList& Properties() const { return properties; }
    const TreeList& PropertyTrees() const { return propertyTrees; }
    size_t Count() const { return properties.size() + propertyTrees.size(); }
    bool Empty() const { return Count() == 0; }

    engine::Event<> ObjectChanged;
    bool EventsDisabled() const { return disableEvents; }
    void SetEventsDisabled(bool value) { disableEvents = value; }

    // The container form of older versions is gone; these raise "not supported" and return nothing.
    std::vector<std::shared_ptr<PropertyTree>> Containers() const;
    std::shared_ptr<PropertyTree> GetContainer(std::string_view key) const;
    bool ContainsContainerKey(std::string_view key) const;
    bool RemoveContainer(std::string_view key);

    // Objects with more members than this keep a hash index.
    static constexpr size_t kIndexFrom = 8;

    static constexpr std::string_view kContainerRemovedMessage =
        "This operation is no longer supported, due to Container being removed";

private:
    struct PendingEvent {
        std::shared_ptr<PropertyLeaf> leaf;
        std::string oldValue;
    };
    struct MergeState {
        std::vector<PendingEvent> events;
        std::vector<std::pair<PropertyTree*, bool>> held;  // trees whose events are held, and their old flag
        std::vector<PropertyTree*> changed;                // trees whose membership changed
        std::vector<std::shared_ptr<PropertyTree>> keepAlive;  // the subtrees above, while events are out
    };
    // Where a key lives at this level.
    struct Slot {
        bool tree;
        size_t index;
    };
    class KeyIndex;

    std::optional<Slot> Find(std::string_view key) const;
    bool HasLeaf(std::string_view key) const;
    bool HasTree(std::string_view key) const;
    const PropertyTree* FindPropertyOwner(std::string_view key, std::string_view& leafKey) const;
    std::shared_ptr<PropertyLeaf> LiteralProperty(std::string_view key) const;
    std::shared_ptr<PropertyTree> LiteralTree(std::string_view key) const;
    bool Reaches(const PropertyTree* target) const;

    void InsertProperty(PropertyKey key, LeafSlot leaf);
    bool AddSlot(PropertyKey key, LeafSlot leaf);
    static LeafSlot CloneSlot(const LeafSlot& slot);
    void InsertTree(PropertyKey key, std::shared_ptr<PropertyTree> tree);
    void EraseProperty(size_t index);
    void EraseTree(size_t index);
    void DetachMembers();
    void TakeMembers(PropertyTree& other);
    void RefreshIndex();
    void CopyFrom(const PropertyTree& other);
    void MergeFrom(const PropertyTree& other, MergeState& state);
    void RaiseChanged();
    friend class ChangeSinks;  // tells a tree of a member's change
    void MemberChanged() { RaiseChanged(); }

    PropertyList properties;
    TreeList propertyTrees;
    std::unique_ptr<KeyIndex> index;
    ChangeSinks parents;
    bool sequentialLayout = false;
    bool disableEvents = false;
};

}  // namespace Veldane
