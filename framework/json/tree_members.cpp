/*
 * Builds a list of pointers to a tree's own keys, leaves and subtrees in output order, copying
 * none of them, so the result is good only while the tree lives unchanged. Object order needs one
 * pass over each list; index order places members directly, then sorts the index keys that did not
 * fit.
 */
#include "framework/json/tree_members.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>

namespace Veldane::Serialization::Json {

namespace {

// Accepts only the plain decimal spelling: "0" and "12" pass, while "", "007", "-1" and "12a" do
// not. Eighteen digits stay below the limit of a 64-bit value.
std::optional<size_t> IndexKey(std::string_view key) {
    if (key.empty() || key.size() > 18 || (key.size() > 1 && key[0] == '0')) return std::nullopt;
    size_t value = 0;
    auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), value);
    if (error != std::errc() || end != key.data() + key.size()) return std::nullopt;
    return value;
}

}  // namespace

std::vector<TreeMember> MembersInOrder(const PropertyTree& tree, bool byIndex) {
    const auto& leaves = tree.Properties();
    const auto& subtrees = tree.PropertyTrees();
    std::vector<TreeMember> out;
    out.reserve(leaves.size() + subtrees.size());
    if (!byIndex) {
        for (const auto& p : leaves) out.push_back({&p.key, &p.value, nullptr});
        for (const auto& t : subtrees) out.push_back({&t.key, nullptr, &t.value});
        return out;
    }
    // Indices of a tree read from JSON are exactly 0..n-1, so each member drops into its slot.
    const size_t count = leaves.size() + subtrees.size();
    std::vector<TreeMember> slots(count, TreeMember{nullptr, nullptr, nullptr});
    std::vector<TreeMember> rest;
    auto place = [&](const TreeMember& member) {
        auto index = IndexKey(*member.key);
        // The first member to claim an index keeps it. When a leaf and a subtree share the key
        // "0", the leaf gets the slot and the subtree goes to the rest.
        if (index && *index < count && !slots[*index].key) {
            slots[*index] = member;
        } else {
            rest.push_back(member);
        }
    };
    for (const auto& p : leaves) place({&p.key, &p.value, nullptr});
    for (const auto& t : subtrees) place({&t.key, nullptr, &t.value});
    // Index keys past the count (a tree with gaps) follow in index order, then the other keys.
    std::vector<std::pair<size_t, TreeMember>> spilled;
    std::vector<TreeMember> named;
    for (const auto& member : rest) {
        if (auto index = IndexKey(*member.key)) {
            spilled.emplace_back(*index, member);
        } else {
            named.push_back(member);
        }
    }
    // With keys "7", "0" and "2" the count is 3: slots 0 and 2 fill, slot 1 is skipped and 7
    // spills, giving 0, 2, 7.
    for (const auto& slot : slots)
        if (slot.key) out.push_back(slot);
    std::stable_sort(spilled.begin(), spilled.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : spilled) out.push_back(entry.second);
    std::stable_partition(named.begin(), named.end(), [](const TreeMember& m) { return m.leaf != nullptr; });
    out.insert(out.end(), named.begin(), named.end());
    return out;
}

}  // namespace Veldane::Serialization::Json
