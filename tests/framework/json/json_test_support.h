#pragma once
// Shared by the JSON tests: the console captured and quiet, errors only logged (as before the
// framework starts), and a tree seen as an nlohmann value for comparison with that reader.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/debug.h"
#include "framework/json/json_object_type.h"
#include "framework/json/json_parser.h"
#include "framework/json/json_property.h"
#include "framework/utilities/exceptions.h"
#include "framework/utilities/property_tree.h"
#include "tests/framework/utilities/utilities_test_support.h"

namespace Veldane::testing {

// The utilities fixture (console quiet, diagnostics reset, log captured) plus error texts.
class JsonTest : public UtilitiesTest {
protected:
    std::vector<std::string> ErrorTexts() const {
        std::vector<std::string> out;
        for (const auto& m : log.Messages())
            if (m.type == engine::LogType::Error) out.push_back(m.text);
        return out;
    }
};

inline nlohmann::json LeafToNlohmann(const PropertyLeaf& leaf) {
    using Serialization::Json::JsonObjectType;
    using Serialization::Json::JsonProperty;
    switch (JsonProperty::ObjectTypeOf(leaf)) {
        case JsonObjectType::Number:
            return nlohmann::json::parse(leaf.Value());
        case JsonObjectType::Boolean:
            return leaf.Value() == "true";
        case JsonObjectType::Null:
            return nullptr;
        default:
            return leaf.Value();
    }
}

// Arrays by index key, leaves and subtrees together; objects by key.
inline nlohmann::json TreeToNlohmann(const PropertyTree& tree) {
    if (tree.HasSequentialLayout()) {
        std::vector<std::pair<size_t, nlohmann::json>> items;
        for (const auto& p : tree.Properties())
            items.emplace_back(std::stoul(p.key), LeafToNlohmann(*p.value));
        for (const auto& t : tree.PropertyTrees())
            items.emplace_back(std::stoul(t.key), TreeToNlohmann(*t.value));
        std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        nlohmann::json array = nlohmann::json::array();
        for (auto& [index, value] : items) array.push_back(std::move(value));
        return array;
    }
    nlohmann::json object = nlohmann::json::object();
    for (const auto& p : tree.Properties()) object[p.key] = LeafToNlohmann(*p.value);
    for (const auto& t : tree.PropertyTrees()) object[t.key] = TreeToNlohmann(*t.value);
    return object;
}

inline nlohmann::json DocumentToNlohmann(const Serialization::Json::JsonParser::Document& document) {
    if (document.tree) return TreeToNlohmann(*document.tree);
    if (document.value) return LeafToNlohmann(*document.value);
    return nlohmann::json();
}

}  // namespace Veldane::testing
