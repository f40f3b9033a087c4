#pragma once
// Sequence helpers over std::vector: one-element sequences, random picks and shuffles (the engine's
// seedable generator, so a seed replays them), first element per key, swaps, and the depth-first
// topological sort that orders the framework's services.
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/random.h"
#include "framework/logging/message_args.h"
#include "framework/utilities/errors.h"

namespace Veldane::Utility::ExtensionMethods {

template <typename T>
std::vector<T> Yield(T item) {
    std::vector<T> out;
    out.push_back(std::move(item));
    return out;
}

template <typename T>
std::optional<T> Last(const std::vector<T>& source) {
    if (source.empty()) return std::nullopt;
    return source.back();
}

template <typename T>
void Swap(std::vector<T>& list, size_t first, size_t second) {
    if (first >= list.size() || second >= list.size()) {
        throw ArgumentOutOfRangeException(first >= list.size() ? "first" : "second");
    }
    using std::swap;
    swap(list[first], list[second]);
}

// In place, every order equally likely.
template <typename T>
void Shuffle(std::vector<T>& list) {
    for (size_t i = list.size(); i > 1; --i) {
        const auto j = static_cast<size_t>(engine::Random::Range(0, static_cast<int>(i)));
        Swap(list, i - 1, j);
    }
}

// One element at random; nothing from an empty list.
template <typename T>
std::optional<T> PickRandom(const std::vector<T>& source) {
    if (source.empty()) return std::nullopt;
    return source[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(source.size())))];
}

// `count` different elements (all of them, shuffled, when there are fewer).
template <typename T>
std::vector<T> PickRandom(const std::vector<T>& source, size_t count) {
    std::vector<T> copy = source;
    Shuffle(copy);
    if (copy.size() > count) copy.resize(count);
    return copy;
}

// The first element for each key, in the source's order.
template <typename T, typename KeyOf>
std::vector<T> DistinctBy(const std::vector<T>& source, KeyOf&& keyOf) {
    using Key = std::decay_t<decltype(keyOf(source.front()))>;
    std::set<Key> seen;
    std::vector<T> out;
    for (const T& item : source)
        if (seen.insert(keyOf(item)).second) out.push_back(item);
    return out;
}

// Depth first in list order: each item after everything it depends on, otherwise in its place.
// `dependencies(item)` gives the items it depends on (which need not be in `source`; they are
// placed all the same). A cycle raises InvalidOperationException "Cyclic dependency found on item
// '{0}'" naming the item met again, when `throwOnCycle`; otherwise the edge that closes it is
// ignored.
template <typename T, typename Dependencies, typename NameOf>
std::vector<T> TopologicalSort(const std::vector<T>& source, Dependencies&& dependencies, bool throwOnCycle,
                               NameOf&& nameOf) {
    struct Mark {
        T item;
        bool inProcess;
    };
    std::vector<T> sorted;
    std::vector<Mark> visited;
    auto find = [&visited](const T& item) -> Mark* {
        for (auto& m : visited)
            if (m.item == item) return &m;
        return nullptr;
    };
    auto visit = [&](auto& self, const T& item) -> void {
        if (Mark* mark = find(item)) {
            if (mark->inProcess && throwOnCycle)
                throw InvalidOperationException("Cyclic dependency found on item '" +
                                                std::string(nameOf(item)) + "'");
            return;
        }
        visited.push_back({item, true});
        for (const T& dependency : dependencies(item)) self(self, dependency);
        find(item)->inProcess = false;
        sorted.push_back(item);
    };
    for (const T& item : source) visit(visit, item);
    return sorted;
}

// Items named in the cycle error by their log text.
template <typename T, typename Dependencies>
requires LogArgument<T> std::vector<T> TopologicalSort(const std::vector<T>& source,
                                                       Dependencies&& dependencies,
                                                       bool throwOnCycle = true) {
    return TopologicalSort(source, std::forward<Dependencies>(dependencies), throwOnCycle,
                           [](const T& item) { return ToText(item); });
}

}  // namespace Veldane::Utility::ExtensionMethods
