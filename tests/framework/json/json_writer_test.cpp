// Writing trees: leaves before subtrees in objects, arrays in element order, the escape set,
// leaves of every kind (always valid output) and the pretty layout.
#include <memory>
#include <string>
#include <vector>

#include "framework/json/json.h"
#include "framework/json/json_property.h"
#include "framework/json/json_writer.h"
#include "tests/framework/json/json_test_support.h"

namespace Veldane::Serialization::Json {
namespace {

// Compares written text with exact expected strings, for trees that were parsed and for trees
// built by hand.
class JsonWriterTest : public Veldane::testing::JsonTest {
protected:
    // The parsed tree is dereferenced directly, so text must be something that yields a tree, such
    // as an object or an array.
    static std::string RoundTrip(std::string_view text) {
        return Json::GetJsonFromPropertyTree(*Json::GetPropertyTreeFromJson(text));
    }
};

TEST_F(JsonWriterTest, ObjectsWriteLeavesBeforeSubtreesWithoutWhiteSpace) {
    EXPECT_EQ(RoundTrip(R"({"b":{"x":1},"a":2})"), R"({"a":2,"b":{"x":1}})");
    // An array counts as a subtree, so "k" moves behind the null leaf "z". The null is a leaf like
    // the others and is not dropped.
    EXPECT_EQ(RoundTrip(" { \"k\" : [ 1 , \"v\" ] , \"z\" : null } "), R"({"z":null,"k":[1,"v"]})");
}

TEST_F(JsonWriterTest, ArraysKeepElementOrderWhateverTheyMix) {
    // Leaves and subtrees are stored apart, so the writer has to merge them by index key to get
    // the order back. The last text is an object, but with a single key its own order can't
    // change.
    for (const std::string text : {R"([1,{"a":[2,{"b":3},4]},"x",[5],null,[],{}])",
                                   R"([[1],2,[[3],4,{"c":[5,[6]]}],true])", R"({"m":[{},1,{},2]})"}) {
        EXPECT_EQ(RoundTrip(text), text);
    }
}

TEST_F(JsonWriterTest, HandBuiltSequencesOrderByIndexThenTheOtherKeys) {
    // Indexes compare as numbers, so "10" comes after "2", although as text it would come first.
    // Keys that aren't indexes follow, leaf before subtree, and their names are not written. The
    // empty sequential tree under "other" gives [] rather than {}.
    PropertyTree tree(true);
    tree.AddPropertyTree("2")->AddProperty("a", "x");
    tree.AddProperty("10", std::make_shared<JsonProperty>("10", JsonObjectType::Number));
    tree.AddProperty("name", "n");
    tree.AddProperty("0", std::make_shared<JsonProperty>("0", JsonObjectType::Number));
    tree.AddPropertyTree("other", std::make_shared<PropertyTree>(true));
    tree.AddProperty("1", std::make_shared<JsonProperty>("1", JsonObjectType::Number));
    EXPECT_EQ(Json::GetJsonFromPropertyTree(tree), R"([0,1,{"a":"x"},10,"n",[]])");
}

TEST_F(JsonWriterTest, EscapesExactlyTheListedCharacters) {
    struct Case {
        std::string text;
        std::string escaped;
    };
    // Ranges are tested at their ends and often just outside: U+0600 and U+0604 are escaped,
    // U+0605 is not. The zero byte needs the count constructor, since a plain literal would end at
    // it. The "a\xFF" "b" literal is split because the hex escape would otherwise take in the b.
    const std::vector<Case> cases = {
        {"\\", R"(\\)"},
        {"\"", R"(\")"},
        {"\b\t\n\f\r", R"(\b\t\n\f\r)"},
        {std::string(1, '\0'), R"(\u0000)"},
        {"\x01\x1F", R"(\u0001\u001f)"},
        {"\x7F", R"(\u007f)"},
        {"\xC2\x80\xC2\x9F", R"(\u0080\u009f)"},
        {"\xC2\xA0", "\xC2\xA0"},  // U+00A0 stays
        {"\xC2\xAD", R"(\u00ad)"},
        {"\xD8\x80\xD8\x84", R"(\u0600\u0604)"},
        {"\xD8\x85", "\xD8\x85"},  // U+0605 stays
        {"\xDC\x8F", R"(\u070f)"},
        {"\xE1\x9E\xB4\xE1\x9E\xB5", R"(\u17b4\u17b5)"},
        {"\xE2\x80\x8B", "\xE2\x80\x8B"},  // U+200B stays
        {"\xE2\x80\x8C\xE2\x80\x8F", R"(\u200c\u200f)"},
        {"\xE2\x80\xA8\xE2\x80\xAF", R"(\u2028\u202f)"},
        {"\xE2\x80\xB0", "\xE2\x80\xB0"},  // U+2030 stays
        {"\xE2\x81\xA0\xE2\x81\xAF", R"(\u2060\u206f)"},
        {"\xEF\xBB\xBF", R"(\ufeff)"},
        {"\xEF\xBF\xB0\xEF\xBF\xBF", R"(\ufff0\uffff)"},
        {"\xEF\xBF\xAF", "\xEF\xBF\xAF"},  // U+FFEF stays
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"/ \xC3\xA9 ~", "/ \xC3\xA9 ~"},
        {"a\xFF"
         "b",
         R"(a\ufffdb)"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escaped);
        EXPECT_EQ(Json::Escape(c.text), c.escaped);
        // And the reader takes every escape back.
        auto tree = Json::GetPropertyTreeFromJson("[\"" + c.escaped + "\"]");
        // The invalid byte is written as U+FFFD, so the original text can't come back. This case
        // is still parsed, but its value isn't compared.
        if (c.text !=
            "a\xFF"
            "b") {
            EXPECT_EQ(tree->GetProperty("0")->Value(), c.text);
        }
    }
    // An escape in the input is not remembered: U+00E9 comes out as plain UTF-8, while U+2028 is
    // escaped again because it is in the escape set.
    EXPECT_EQ(RoundTrip(R"(["\u00e9","\u2028"])"), "[\"\xC3\xA9\",\"\\u2028\"]");
}

TEST_F(JsonWriterTest, EnquoteOnlyAddsQuotes) {
    // The inner quote is left alone, so the result is not valid JSON by itself. Callers must
    // escape first and enquote second, as in the next check.
    EXPECT_EQ(Json::Enquote("a\"b"), "\"a\"b\"");
    EXPECT_EQ(Json::Enquote(Json::Escape("a\"b")), R"("a\"b")");
}

TEST_F(JsonWriterTest, EveryLeafIsWrittenAsValidJson) {
    struct Case {
        std::shared_ptr<PropertyLeaf> leaf;
        std::string written;
    };
    auto json = [](std::string text, JsonObjectType type) {
        return std::make_shared<JsonProperty>(std::move(text), type);
    };
    // The tag alone doesn't decide the output. Number text is kept as written when it is valid
    // JSON, NaN and the infinities become null, and other text such as "1,5" falls back to a
    // quoted string. Object and array text is copied raw only if it is valid JSON, so "[1," is
    // quoted. A Null leaf ignores its text.
    const std::vector<Case> cases = {
        {std::make_shared<PropertyLeaf>("null"), R"("null")"},  // untagged leaves are strings
        {std::make_shared<PropertyLeaf>("12"), R"("12")"},
        {json("12", JsonObjectType::String), R"("12")"},
        {json("-1.5E+3", JsonObjectType::Number), "-1.5E+3"},
        {json("NaN", JsonObjectType::Number), "null"},
        {json("Infinity", JsonObjectType::Number), "null"},
        {json("-Infinity", JsonObjectType::Number), "null"},
        {json("1,5", JsonObjectType::Number), R"("1,5")"},
        {json("", JsonObjectType::Number), R"("")"},
        {json("true", JsonObjectType::Boolean), "true"},
        {json("True", JsonObjectType::Boolean), R"("True")"},
        {json("anything", JsonObjectType::Null), "null"},
        {json(R"({"a":[1]})", JsonObjectType::Object), R"({"a":[1]})"},
        {json("[1,", JsonObjectType::Array), R"("[1,")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leaf->Value());
        // A sequential tree with the single key "0" puts just brackets around the leaf, so the
        // comparison shows the leaf's own form.
        PropertyTree tree(true);
        tree.AddProperty("0", c.leaf);
        EXPECT_EQ(Json::GetJsonFromPropertyTree(tree), "[" + c.written + "]");
    }
    // Falling back to null or to a quoted string is silent.
    EXPECT_EQ(Errors(), 0);
}

TEST_F(JsonWriterTest, TheKindSurvivesCopiesAndMerges) {
    auto tree = Json::GetPropertyTreeFromJson(R"({"n":1,"o":{"b":true}})");
    PropertyTree copy(*tree);
    PropertyTree merged;
    merged.AddProperty("n", "old");
    // The update replaces the untagged "old" with the Number leaf, tag included. If only the text
    // were taken over, n would be written as "1" in quotes.
    merged.Update(*tree);
    EXPECT_EQ(Json::GetJsonFromPropertyTree(copy), R"({"n":1,"o":{"b":true}})");
    EXPECT_EQ(Json::GetJsonFromPropertyTree(merged), R"({"n":1,"o":{"b":true}})");
}

TEST_F(JsonWriterTest, PrettyPrintsWithTabsAndLineBreaks) {
    // The string under "c" is full of structural characters and an escaped quote, to show that
    // line breaks and tabs are added only outside strings. Empty objects and arrays stay on one
    // line.
    auto tree = Json::GetPropertyTreeFromJson(R"({"b":[true,{},[]],"a":1,"c":"x:, {[\"]}"})");
    EXPECT_EQ(Json::GetJsonFromPropertyTree(*tree, true),
              "{\n\t\"a\": 1,\n\t\"c\": \"x:, {[\\\"]}\",\n\t\"b\": [\n\t\ttrue,\n\t\t{},\n\t\t[]\n\t]\n}");
    EXPECT_EQ(Json::GetJsonFromPropertyTree(PropertyTree(), true), "{}");
    // Reading the pretty text and writing it compactly must give the same as writing the tree
    // directly, so the layout changes no data.
    EXPECT_EQ(Json::GetJsonFromPropertyTree(
                  *Json::GetPropertyTreeFromJson(Json::GetJsonFromPropertyTree(*tree, true))),
              Json::GetJsonFromPropertyTree(*tree));
}

TEST_F(JsonWriterTest, ANullTreeIsAnArgumentError) {
    // By default the error is logged and the result is empty text. After ThrowErrors the same call
    // throws, so the logged count has to be checked before the switch.
    EXPECT_EQ(Json::GetJsonFromPropertyTree(std::shared_ptr<PropertyTree>()), "");
    EXPECT_EQ(Errors(), 1);
    ThrowErrors();
    EXPECT_THROW(Json::GetJsonFromPropertyTree(std::shared_ptr<PropertyTree>()), ArgumentNullException);
}

}  // namespace
}  // namespace Veldane::Serialization::Json
