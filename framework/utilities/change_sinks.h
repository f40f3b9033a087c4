#pragma once
// The trees a value belongs to, told of its changes without a subscription per edge: a tree with
// ten thousand leaves would otherwise hold ten thousand subscriptions, each with its own
// allocations. A value usually has one tree, kept inline; more go to a list on the heap. The same
// tree may appear twice (one leaf under two keys) and is then told twice.
//
// Trees attach and detach themselves; the value never owns them. Only trees hold values, so the
// list names them directly.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Veldane {

class PropertyTree;

class ChangeSinks {
public:
    ChangeSinks() = default;
    ChangeSinks(const ChangeSinks&) = delete;
    ChangeSinks& operator=(const ChangeSinks&) = delete;
    ~ChangeSinks() { delete List(); }

    size_t Size() const {
        if (auto* list = List()) return list->size();
        return bits ? 1 : 0;
    }
    PropertyTree* operator[](size_t i) const {
        if (auto* list = List()) return (*list)[i];
        return Single();
    }

    void Attach(PropertyTree* sink) {
        if (!bits) {
            bits = reinterpret_cast<uintptr_t>(sink);
            return;
        }
        if (!List()) {
            auto* list = new std::vector<PropertyTree*>{Single()};
            bits = reinterpret_cast<uintptr_t>(list) | kListBit;
        }
        List()->push_back(sink);
    }

    // Removes the first occurrence; the order of the others stays.
    void Detach(PropertyTree* sink) {
        auto* list = List();
        if (!list) {
            if (Single() == sink) bits = 0;
            return;
        }
        auto it = std::find(list->begin(), list->end(), sink);
        if (it == list->end()) return;
        list->erase(it);
        if (list->size() <= 1) {
            PropertyTree* only = list->empty() ? nullptr : list->front();
            delete list;
            bits = reinterpret_cast<uintptr_t>(only);
        }
    }

    // Every occurrence, in place (a container that moved).
    void Replace(PropertyTree* from, PropertyTree* to) {
        if (auto* list = List()) {
            std::replace(list->begin(), list->end(), from, to);
        } else if (Single() == from) {
            bits = reinterpret_cast<uintptr_t>(to);
        }
    }

    // In attach order. The list may change while a container is told (it detaches, or its
    // handler removes the value elsewhere): the walk reads it afresh at each step, and stays put
    // when the container just told is no longer at its place.
    void Notify() const;  // with the tree, which it calls

private:
    // One pointer: the only container, or (low bit set) a list of them.
    static constexpr uintptr_t kListBit = 1;
    std::vector<PropertyTree*>* List() const {
        return bits & kListBit ? reinterpret_cast<std::vector<PropertyTree*>*>(bits & ~kListBit) : nullptr;
    }
    PropertyTree* Single() const { return reinterpret_cast<PropertyTree*>(bits); }

    uintptr_t bits = 0;
};

}  // namespace Veldane
