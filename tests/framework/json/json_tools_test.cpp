// The authoring tools: the schema of a registered type and the rewrite of older generic data.
#include <string>

#include "framework/json/json.h"
#include "framework/json/json_schema_generator.h"
#include "framework/json/legacy_generic_data_converter.h"
#include "tests/framework/json/json_test_support.h"
#include "tests/framework/json/json_test_types.h"

namespace Veldane::Serialization::Json {
namespace {

using Reflection::TypeRegistry;

// Checks schema output and legacy data conversion by comparing the resulting trees, either leaf by
// leaf or as compact JSON. Types are registered before the first test of the suite, because the
// tests dereference what TypeRegistry::Find returns.
class JsonToolsTest : public Veldane::testing::JsonTest {
protected:
    static void SetUpTestSuite() { json_test::RegisterTypes(); }
};

TEST_F(JsonToolsTest, SchemaNamesEveryFieldTypeAndDefinesReferencedTypesOnce) {
    auto schema = JsonSchemaGenerator::Generate(*TypeRegistry::Find<json_test::Sample>());
    // Looks up a path such as "fields/count". A missing leaf becomes the text "<absent>", which
    // keeps a left-out field apart from one listed as "UNKNOWN TYPE".
    auto field = [&](const std::string& key) {
        auto leaf = schema->GetProperty("fields/" + key);
        return leaf ? leaf->Value() : "<absent>";
    };
    EXPECT_EQ(schema->GetProperty("name")->Value(), "Tests.Json.Sample");
    EXPECT_EQ(field("count"), "integer");
    // Width and sign are not kept: a uint64_t and an int are both "integer".
    EXPECT_EQ(field("ubig"), "integer");
    EXPECT_EQ(field("ratio"), "decimal");
    EXPECT_EQ(field("flag"), "boolean");
    EXPECT_EQ(field("letter"), "string");
    // Schema keys follow the JSON alias rather than the member name, and a field marked as not
    // serialized is left out.
    EXPECT_EQ(field("alias_name"), "string");
    EXPECT_EQ(field("hidden"), "<absent>");
    EXPECT_EQ(field("color"), "Tests.Json.Color");
    EXPECT_EQ(field("numbers"), "List<integer>");
    // The fixed length of 3 is not recorded, but arrays and vectors stay distinct: "integer[]"
    // against "List<integer>".
    EXPECT_EQ(field("triple"), "integer[]");
    EXPECT_EQ(field("grid"), "List<List<integer>>");
    EXPECT_EQ(field("points"), "List<Tests.Json.Point>");
    EXPECT_EQ(field("shape"), "Tests.Json.IShape");
    // Maps and property trees have no schema name, yet the fields are still listed.
    EXPECT_EQ(field("scores"), "UNKNOWN TYPE");
    EXPECT_EQ(field("settings"), "UNKNOWN TYPE");
    // Only the slash separates path steps; the dots belong to the type's name. Enum values are
    // listed by name in registration order, without their numbers.
    EXPECT_EQ(Json::GetJsonFromPropertyTree(*schema->GetPropertyTree("definitions/Tests.Json.Color")),
              R"({"type":"enum","values":["Red","Green","Blue"]})");
    EXPECT_EQ(Json::GetJsonFromPropertyTree(*schema->GetPropertyTree("definitions/Tests.Json.Point")),
              R"({"type":"object","fields":{"x":"integer","y":"integer"}})");

    // A type that refers to itself is described once.
    auto link = JsonSchemaGenerator::Generate(*TypeRegistry::Find<json_test::Link>());
    // next refers to Link by name instead of nesting its description, which is what ends the
    // recursion. The root type also appears in its own definitions.
    EXPECT_EQ(
        Json::GetJsonFromPropertyTree(*link),
        R"({"type":"object","name":"Tests.Json.Link","fields":{"id":"integer","next":"Tests.Json.Link"},)"
        R"("definitions":{"Tests.Json.Link":{"type":"object","fields":{"id":"integer","next":"Tests.Json.Link"}}}})");
}

TEST_F(JsonToolsTest, LegacyGenericDataIsRewrittenInPlace) {
    auto tree = Json::GetPropertyTreeFromJson(
        R"({"a":{"type":"Int32","value":5},"b":[{"type":"Tests.Json.Circle","value":{"radius":1}},{"type":"x"}],)"
        R"("c":{"type":"List","value":[{"type":"Int32","value":1}]}})");
    // The four are a, the first element of b, c, and the Int32 inside c's value, so values of
    // converted entries are searched too. {"type":"x"} has no value key and stays as it is.
    EXPECT_EQ(LegacyGenericDataConverter::Convert(*tree), 4u);
    EXPECT_EQ(
        Json::GetJsonFromPropertyTree(*tree),
        R"({"a":{"core_InstanceType":"Int32","core_InstanceValue":5},)"
        R"("b":[{"core_InstanceType":"Tests.Json.Circle","core_InstanceValue":{"radius":1}},{"type":"x"}],)"
        R"("c":{"core_InstanceType":"List","core_InstanceValue":[{"core_InstanceType":"Int32","core_InstanceValue":1}]}})");
    // The renamed keys no longer match the old form, so a second run changes nothing.
    EXPECT_EQ(LegacyGenericDataConverter::Convert(*tree), 0u);
}

}  // namespace
}  // namespace Veldane::Serialization::Json
