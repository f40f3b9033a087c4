// Objects written and read through the type registry: the field rules, aliases, as-string,
// enumerations, lists, maps, nested and polymorphic objects, custom and generic data, conversion
// errors with their logged texts, and the facade's argument errors.
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "framework/json/invalid_json_format_exception.h"
#include "framework/json/json.h"
#include "framework/json/json_http_content.h"
#include "tests/framework/json/json_test_support.h"
#include "tests/framework/json/json_test_types.h"

namespace Veldane::Serialization::Json {
namespace {

using namespace json_test;
using Reflection::TypeRegistry;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Adds the test types and a filled Sample to the shared JSON fixture, whose log capture, Errors
// and ErrorTexts let each test state exactly which errors it expects.
class JsonObjectTest : public Veldane::testing::JsonTest {
protected:
    // Runs once before the first test of the suite, so the types are registered a single time and
    // not per test.
    static void SetUpTestSuite() { RegisterTypes(); }

    // Gives fields values that differ from their defaults, so a field lost on the way shows up.
    // That matters most for hidden, transient, secret and excluded: they get 70, 80, 90 and 120
    // here, while the round trip expects the defaults 7, 8, 9 and 12.
    static Sample Filled() {
        Sample s;
        s.count = -42;
        // The two 64-bit limits need every digit: a number path through double would round the
        // unsigned one up to 18446744073709551616.
        s.big = std::numeric_limits<int64_t>::min();
        s.ubig = std::numeric_limits<uint64_t>::max();
        s.small = -128;
        s.byte = 255;
        s.shortValue = -300;
        // Above 2147483647, so it fails if the value passes through a signed 32-bit integer.
        s.unsignedValue = 4000000000u;
        // The float must come out as 0.1 and not as its widened double 0.10000000149011612, while
        // the double sum needs 17 digits, 0.30000000000000004.
        s.ratio = 0.1f;
        s.precise = 0.1 + 0.2;
        s.flag = true;
        s.letter = 'b';
        // Mixes a newline and quotes, which JSON must escape, with a two-byte character written as
        // it stands and U+2028, which the writer turns into an escape.
        s.text = "line\n\"quoted\" \xC3\xA9 \xE2\x80\xA8";
        s.renamed = "r";
        s.hidden = 70;
        s.transient = 80;
        s.secret = 90;
        s.included = 100;
        s.engineField = 110;
        s.excluded = 120;
        s.asText = 130;
        s.color = Color::Blue;
        s.mode = Mode::On;
        s.numbers = {3, 1, 2};
        s.triple = {7, 8, 9};
        s.bits = {true, false, true};
        s.words = {"a", "", "c"};
        // The empty middle row checks that an empty inner list keeps its place.
        s.grid = {{1, 2}, {}, {3}};
        s.scores = {{"x", 1}, {"y/z", 2}};
        s.byColor = {{Color::Red, "r"}, {Color::Green, "g"}};
        s.byNumber = {{-1, 0.5}, {10, 2.25}};
        s.point = {4, 5};
        s.points = {{1, 2}, {3, 4}};
        // The same circle is placed in shape, shapes and namedShapes. It is repeated but never
        // contains itself, so it must be written in full at each place and not be taken for a
        // cycle.
        auto circle = std::make_shared<Circle>();
        circle->radius = 1.5;
        s.shape = circle;
        auto square = std::make_shared<Square>();
        square->side = 2;
        s.shapes = {square, circle};
        s.namedShapes = {{"c", circle}, {"s", square}};
        auto tagged = std::make_shared<Tagged>();
        tagged->id = 6;
        s.tagged = tagged;
        s.base = std::make_shared<Base>();
        s.base->baseValue = 3;
        // One tree is held by pointer and the other by value. Dereferencing the second result
        // relies on the literal parsing to a tree that is not null.
        s.extraData = Json::GetPropertyTreeFromJson(R"({"k":[1,{"m":"n"}]})");
        s.settings = *Json::GetPropertyTreeFromJson(R"({"volume":0.5,"muted":false})");
        s.version.major = 2;
        s.version.minor = 5;
        return s;
    }
};

TEST_F(JsonObjectTest, WritesFieldsInOrderWithTheirKeysAndForms) {
    Derived derived;
    derived.baseValue = 1;
    derived.extra = "x";
    // The fields of the derived type come before the inherited ones.
    EXPECT_EQ(Json::SerializeToString(derived), R"({"extra":"x","baseValue":1})");

    Tagged tagged;
    tagged.id = 5;
    // Tagged writes its type name even when it is serialized as its own type, where other objects,
    // such as the Derived above, do not.
    EXPECT_EQ(Json::SerializeToString(tagged), R"({"core_InstanceType":"Tests.Json.Tagged","id":5})");

    // The static type is the interface, so the text must name the concrete type for a reader to
    // rebuild it.
    std::shared_ptr<IShape> shape = std::make_shared<Circle>();
    EXPECT_EQ(Json::SerializeToString(shape), R"({"core_InstanceType":"Tests.Json.Circle","radius":0})");

    const std::string text = Json::SerializeToString(Filled());
    // Each fragment fixes the order and form of the fields inside it, but the order of one
    // fragment against the next is not compared. A field added to Sample between two neighbours of
    // a fragment breaks that fragment.
    for (
        const std::string part :
        {R"("count":-42,"big":-9223372036854775808,"ubig":18446744073709551615,"small":-128,"byte":255,)",
         R"("ratio":0.1,"precise":0.30000000000000004,"flag":true,"letter":98,)",
         R"("text":"line\n\"quoted\" )"
         "\xC3\xA9"
         R"( \u2028","alias_name":"r",)",
         R"("included":100,"engineField":110,"asText":"130","color":3,"mode":"On",)",
         R"("numbers":[3,1,2],"triple":[7,8,9],"bits":[true,false,true],"words":["a","","c"],"grid":[[1,2],[],[3]],)",
         R"("scores":{"x":1,"y/z":2},"byColor":{"Red":"r","Green":"g"},"byNumber":{"-1":0.5,"10":2.25},)",
         R"("point":{"x":4,"y":5},"points":[{"x":1,"y":2},{"x":3,"y":4}],)",
         R"("shape":{"core_InstanceType":"Tests.Json.Circle","radius":1.5},)",
         R"("shapes":[{"core_InstanceType":"Tests.Json.Square","side":2},{"core_InstanceType":"Tests.Json.Circle","radius":1.5}],)",
         R"("namedShapes":{"c":{"core_InstanceType":"Tests.Json.Circle","radius":1.5},)",
         R"("base":{"baseValue":3},"tagged":{"core_InstanceType":"Tests.Json.Tagged","id":6},)",
         R"("extraData":{"k":[1,{"m":"n"}]},"settings":{"volume":0.5,"muted":false},"version":{"v":"2.5"}})"}) {
        EXPECT_THAT(text, HasSubstr(part));
    }
    // Searches the whole text, values included, so no string set in Filled may contain one of
    // these four words.
    for (const std::string absent : {"hidden", "transient", "secret", "excluded"})
        EXPECT_THAT(text, Not(HasSubstr(absent)));
    // Fragments could match inside broken text, so the document as a whole is checked for valid
    // JSON as well.
    EXPECT_TRUE(nlohmann::json::accept(text));
    EXPECT_EQ(Errors(), 0);
}

TEST_F(JsonObjectTest, AFilledObjectRoundTripsThroughTextAndTree) {
    const Sample source = Filled();
    for (bool pretty : {false, true}) {
        SCOPED_TRACE(pretty);
        // The result is a new Sample, so whatever equals the source below came through the text.
        const Sample s = Json::DeserializeFromString<Sample>(Json::SerializeToString(source, pretty));
        EXPECT_EQ(s.count, source.count);
        EXPECT_EQ(s.big, source.big);
        EXPECT_EQ(s.ubig, source.ubig);
        EXPECT_EQ(s.small, source.small);
        EXPECT_EQ(s.byte, source.byte);
        EXPECT_EQ(s.shortValue, source.shortValue);
        EXPECT_EQ(s.unsignedValue, source.unsignedValue);
        // Exact equality is meant for both floating-point fields: the written digits must restore
        // the same bits, with no tolerance.
        EXPECT_EQ(s.ratio, source.ratio);
        EXPECT_EQ(s.precise, source.precise);
        EXPECT_EQ(s.flag, source.flag);
        EXPECT_EQ(s.letter, source.letter);
        EXPECT_EQ(s.text, source.text);
        EXPECT_EQ(s.renamed, source.renamed);
        EXPECT_EQ(s.included, source.included);
        EXPECT_EQ(s.engineField, source.engineField);
        EXPECT_EQ(s.asText, source.asText);
        EXPECT_EQ(s.color, source.color);
        EXPECT_EQ(s.mode, source.mode);
        EXPECT_EQ(s.numbers, source.numbers);
        EXPECT_EQ(s.triple, source.triple);
        EXPECT_EQ(s.bits, source.bits);
        EXPECT_EQ(s.words, source.words);
        EXPECT_EQ(s.grid, source.grid);
        EXPECT_EQ(s.scores, source.scores);
        EXPECT_EQ(s.byColor, source.byColor);
        EXPECT_EQ(s.byNumber, source.byNumber);
        EXPECT_EQ(s.point, source.point);
        EXPECT_EQ(s.points, source.points);
        // Asserted before use, because the next line dereferences the cast and a wrong type would
        // crash the run instead of failing the test.
        ASSERT_TRUE(std::dynamic_pointer_cast<Circle>(s.shape));
        EXPECT_EQ(std::dynamic_pointer_cast<Circle>(s.shape)->radius, 1.5);
        ASSERT_EQ(s.shapes.size(), 2u);
        EXPECT_TRUE(std::dynamic_pointer_cast<Square>(s.shapes[0]));
        EXPECT_TRUE(std::dynamic_pointer_cast<Circle>(s.shapes[1]));
        ASSERT_EQ(s.namedShapes.size(), 2u);
        EXPECT_TRUE(std::dynamic_pointer_cast<Square>(s.namedShapes.at("s")));
        ASSERT_TRUE(s.base);
        EXPECT_EQ(s.base->baseValue, 3);
        ASSERT_TRUE(s.tagged);
        EXPECT_EQ(s.tagged->id, 6);
        ASSERT_TRUE(s.extraData);
        // Trees are compared through their compact JSON, which covers nested keys, order and
        // values in one check.
        EXPECT_EQ(Json::GetJsonFromPropertyTree(*s.extraData), R"({"k":[1,{"m":"n"}]})");
        EXPECT_EQ(Json::GetJsonFromPropertyTree(s.settings), R"({"volume":0.5,"muted":false})");
        EXPECT_EQ(s.version.major, 2);
        EXPECT_EQ(s.version.minor, 5);
        // Fields JSON does not carry keep their defaults.
        EXPECT_EQ(s.hidden, 7);
        EXPECT_EQ(s.transient, 8);
        EXPECT_EQ(s.secret, 9);
        EXPECT_EQ(s.excluded, 12);
    }

    // Repeats the trip without text. The tree uses the alias as its key, as the text does.
    auto tree = Json::SerializeToPropertyTree(source);
    EXPECT_EQ(tree->GetProperty("alias_name")->Value(), "r");
    // Since extraData is shared and not copied, a later change to that subtree would show both in
    // the tree and in the object read from it.
    const Sample fromTree = Json::DeserializeFromPropertyTree<Sample>(tree);
    EXPECT_EQ(fromTree.points, source.points);
    // A PropertyTree field takes the subtree itself.
    EXPECT_EQ(fromTree.extraData.get(), tree->GetPropertyTree("extraData").get());
    EXPECT_EQ(Errors(), 0);
}

TEST_F(JsonObjectTest, ExcludedAndUnmarkedNonPublicFieldsAreNeverRead) {
    // The last key names no field of Sample; it is skipped with its whole subtree and without an
    // error.
    const Sample s = Json::DeserializeFromString<Sample>(
        R"({"hidden":1,"transient":2,"secret":3,"excluded":4,"included":5,"engineField":6,"unknown":{"a":1}})");
    EXPECT_EQ(s.hidden, 7);
    EXPECT_EQ(s.transient, 8);
    EXPECT_EQ(s.secret, 9);
    EXPECT_EQ(s.excluded, 12);
    EXPECT_EQ(s.included, 5);
    EXPECT_EQ(s.engineField, 6);
    // Alias first, then the name.
    EXPECT_EQ(Json::DeserializeFromString<Sample>(R"({"alias_name":"a"})").renamed, "a");
    EXPECT_EQ(Json::DeserializeFromString<Sample>(R"({"renamed":"b"})").renamed, "b");
    EXPECT_EQ(Errors(), 0);
}

// Reading takes more forms than writing: color is written as a number and mode as a name, yet both
// accept either, and color also takes its number in quotes.
TEST_F(JsonObjectTest, EnumerationsReadByValueOrByName) {
    EXPECT_EQ(Json::DeserializeFromString<Sample>(R"({"color":3})").color, Color::Blue);
    EXPECT_EQ(Json::DeserializeFromString<Sample>(R"({"color":"Blue"})").color, Color::Blue);
    EXPECT_EQ(Json::DeserializeFromString<Sample>(R"({"color":"2"})").color, Color::Green);
    EXPECT_EQ(Json::DeserializeFromString<Sample>(R"({"mode":"On"})").mode, Mode::On);
    EXPECT_EQ(Json::DeserializeFromString<Sample>(R"({"mode":1})").mode, Mode::On);
    // A number kept as text is converted back from its quoted digits.
    EXPECT_EQ(Json::DeserializeFromString<Sample>(R"({"asText":"21"})").asText, 21);
    // Checked before the failing reads below, which add to the same log.
    EXPECT_EQ(Errors(), 0);

    // Neither the number 7 nor the name Purple belongs to an enumerator; each costs one error, and
    // the field comes out as Red.
    EXPECT_EQ(Json::DeserializeFromString<Sample>(R"({"color":7})").color, Color::Red);
    EXPECT_EQ(Json::DeserializeFromString<Sample>(R"({"color":"Purple"})").color, Color::Red);
    EXPECT_THAT(ErrorTexts(), ElementsAre("Can't parse and match type for field: color with value '7'",
                                          "Can't parse and match type for field: color with value 'Purple'"));
}

TEST_F(JsonObjectTest, ValuesThatDoNotFitAreLoggedAndTheRestLoads) {
    // Gives most fields a value of the wrong kind or range, with good ones in between: 300 is past
    // the 127 an 8-bit signed field holds, while precise must still load after the failures before
    // it.
    Sample s = Json::DeserializeFromString<Sample>(
        R"({"count":"abc","ratio":"x","flag":"maybe","numbers":5,"point":7,"small":300,"text":{"a":1},)"
        R"("letter":"ab","byNumber":{"x":1.5,"2":2.5},"byColor":{"Green":"g","3":"b","9":"n"},"precise":1.25,)"
        R"("triple":[1,2,3,4],"shape":"circle"})");
    // The messages come in two groups, each in the order of the text: first the fields whose JSON
    // value is a scalar, then those whose value is an object. So shape, near the end of the input,
    // is reported before text.
    EXPECT_THAT(ErrorTexts(), ElementsAre("Can't parse and match type for field: count with value 'abc'",
                                          "Can't parse and match type for field: ratio with value 'x'",
                                          "Can't parse and match type for field: flag with value 'maybe'",
                                          "Can't parse and match type for field: numbers with value '5'",
                                          "Can't parse and match type for field: point with value '7'",
                                          "Can't parse and match type for field: small with value '300'",
                                          "Can't parse and match type for field: letter with value 'ab'",
                                          "Can't parse and match type for field: shape with value 'circle'",
                                          "Can't parse and match type for field: text with value '{\"a\":1}'",
                                          "Can't parse and match type for field: byNumber with value 'x'",
                                          "Can't parse and match type for field: byColor with value '9'"));
    EXPECT_EQ(s.count, 0);
    EXPECT_EQ(s.small, 0);
    EXPECT_EQ(s.text, "");
    EXPECT_EQ(s.precise, 1.25);
    // A key that does not convert drops its own entry only: "x" is no integer, so the entry for 2
    // remains.
    EXPECT_EQ(s.byNumber, (std::map<int, double>{{2, 2.5}}));
    // Keys follow the enumeration rules: Green matches by name, 3 becomes Blue, and 9 matches
    // nothing and is left out.
    EXPECT_EQ(s.byColor, (std::map<Color, std::string>{{Color::Green, "g"}, {Color::Blue, "b"}}));
    // The fourth element has no slot in an array of three; it is dropped without an error, as the
    // expected messages show.
    EXPECT_EQ(s.triple, (std::array<int, 3>{1, 2, 3}));
}

TEST_F(JsonObjectTest, TheJsonNullClearsAField) {
    // Starts from filled fields, because on a new Sample an emptied field could not be told from
    // one that was never touched.
    Sample s = Filled();
    auto tree = Json::GetPropertyTreeFromJson(
        R"({"text":null,"count":null,"flag":null,"precise":null,"color":null,"shape":null,"numbers":null,)"
        R"("scores":null,"extraData":null,"settings":null,"point":null,"renamed":"null"})");
    // Reads into the existing object in place, so what the tree does not mention keeps its value.
    JsonDeserializer::DeserializeObject(Reflection::ObjectRef::Of(s), *tree);
    EXPECT_EQ(s.text, "");
    EXPECT_EQ(s.count, 0);
    EXPECT_FALSE(s.flag);
    EXPECT_EQ(s.precise, 0.0);
    // Compared as a number, because null gives the raw value 0, whether or not an enumerator has
    // it.
    EXPECT_EQ(static_cast<int>(s.color), 0);
    EXPECT_FALSE(s.shape);
    EXPECT_TRUE(s.numbers.empty());
    EXPECT_TRUE(s.scores.empty());
    EXPECT_FALSE(s.extraData);
    EXPECT_TRUE(s.settings.Empty());
    EXPECT_EQ(s.point, (Point{4, 5}));  // held by value: nothing to clear it to
    EXPECT_EQ(s.renamed, "null");       // a quoted "null" is text
    EXPECT_EQ(Errors(), 0);
}

TEST_F(JsonObjectTest, DatesAreWrittenSortableAndReadInTheInvariantCulture) {
    using namespace std::chrono;
    Stamped s;
    // The 250 milliseconds are set to show that writing stops at whole seconds: the text below
    // ends in 07:05:09.
    s.at = sys_days{2026y / December / 26} + hours{7} + minutes{5} + seconds{9} + milliseconds{250};
    s.history = {sys_days{1999y / January / 1}};
    EXPECT_EQ(Json::SerializeToString(s),
              R"({"at":"2026-12-26T07:05:09","history":["1999-01-01T00:00:00"],"after":0})");

    // Three input forms: month/day/year, a sortable time with fraction and offset, and a bare
    // date.
    Stamped read = Json::DeserializeFromString<Stamped>(
        R"({"at":"12/26/2026 07:05:09","history":["2026-12-26T07:05:09.5+01:00","2026-12-26"],"after":1})");
    EXPECT_EQ(read.at, sys_days{2026y / December / 26} + hours{7} + minutes{5} + seconds{9});
    ASSERT_EQ(read.history.size(), 2u);
    // The offset is taken off to reach UTC: 07:05:09.5 at +01:00 becomes 06:05:09.5. The fraction
    // is kept on reading, though writing drops it.
    EXPECT_EQ(read.history[0],
              sys_days{2026y / December / 26} + hours{6} + minutes{5} + seconds{9} + milliseconds{500});
    // A date without a time means midnight.
    EXPECT_EQ(read.history[1], Veldane::Timestamp{sys_days{2026y / December / 26}});
    EXPECT_EQ(read.after, 1);
    EXPECT_EQ(Errors(), 0);

    // February 30 has the right shape but does not exist. Reading into a copy that already holds a
    // time shows that a failed conversion leaves the old value alone.
    Stamped kept = s;
    JsonDeserializer::DeserializeObject(Reflection::ObjectRef::Of(kept),
                                        *Json::GetPropertyTreeFromJson(R"({"at":"2026-02-30T00:00:00"})"));
    EXPECT_EQ(kept.at, s.at);
    EXPECT_THAT(ErrorTexts(),
                ElementsAre("Can't parse and match type for field: at with value '2026-02-30T00:00:00'"));
}

TEST_F(JsonObjectTest, InstanceTypeIsUsedOnlyWhenRegisteredAndAssignable) {
    // The object carries both side and radius, so one text serves every type tried; the field the
    // chosen type lacks is ignored.
    auto shapeOf = [](const std::string& type) {
        return Json::DeserializeFromString<Sample>(R"({"shape":{"core_InstanceType":")" + type +
                                                   R"(","side":4,"radius":3}})")
            .shape;
    };
    EXPECT_EQ(std::dynamic_pointer_cast<Square>(shapeOf("Tests.Json.Square"))->side, 4);
    // An older name is still accepted and leads to Circle.
    EXPECT_EQ(std::dynamic_pointer_cast<Circle>(shapeOf("Tests.Json.OldCircle"))->radius, 3);
    // The assembly, version and culture after the first comma do not stop the type from being
    // found.
    EXPECT_EQ(std::dynamic_pointer_cast<Circle>(
                  shapeOf("Tests.Json.Circle, Tests, Version=1.0.0.0, Culture=neutral"))
                  ->radius,
              3);
    EXPECT_EQ(Errors(), 0);

    // This type is known but is no IShape, which gives two errors: the name is refused, and the
    // fallback to the declared type fails as an interface cannot be created.
    EXPECT_FALSE(shapeOf("Tests.Json.Unrelated"));
    EXPECT_THAT(
        ErrorTexts(),
        ElementsAre("Type 'Tests.Json.Unrelated' is not assignable to 'Tests.Json.IShape' and is not used.",
                    "Cannot create an instance of type 'Tests.Json.IShape': it is abstract or has no "
                    "parameterless constructor."));
    // Empties the log so that the count below belongs to the next read alone.
    log.Clear();
    EXPECT_FALSE(shapeOf("No.Such.Type"));
    EXPECT_EQ(Errors(), 1);

    // A malformed name from the text is an error of the text, not of the program.
    log.Clear();
    // With throwing on, an error counted as the program's own would leave the call as an
    // exception; the test passing shows that the bad name is only logged.
    ThrowErrors();
    EXPECT_FALSE(shapeOf("Tests.Json.Box`1[[Tests.Json.Circle]]"));
    EXPECT_THAT(
        ErrorTexts(),
        ElementsAre("Invalid type name exception for type 'Tests.Json.Box`1[[Tests.Json.Circle]]'. Generic "
                    "types names are required to have assembly name specified",
                    "Cannot create an instance of type 'Tests.Json.IShape': it is abstract or has no "
                    "parameterless constructor."));
    Exceptions::Deinitialize();

    // A concrete declared type is the fallback.
    log.Clear();
    const Sample derived = Json::DeserializeFromString<Sample>(
        R"({"base":{"core_InstanceType":"Tests.Json.Derived","extra":"e","baseValue":2}})");
    ASSERT_TRUE(std::dynamic_pointer_cast<Derived>(derived.base));
    EXPECT_EQ(std::dynamic_pointer_cast<Derived>(derived.base)->extra, "e");
    EXPECT_EQ(derived.base->baseValue, 2);
    // The same refused type as above, but Base can be created, so there is one error instead of
    // two and baseValue is still read.
    const Sample unrelated = Json::DeserializeFromString<Sample>(
        R"({"base":{"core_InstanceType":"Tests.Json.Unrelated","baseValue":2}})");
    ASSERT_TRUE(unrelated.base);
    EXPECT_FALSE(std::dynamic_pointer_cast<Derived>(unrelated.base));
    EXPECT_EQ(unrelated.base->baseValue, 2);
    EXPECT_EQ(Errors(), 1);

    // At the top level, by C++ type and by registered type.
    const std::string square = R"({"core_InstanceType":"Tests.Json.Square","side":2})";
    EXPECT_TRUE(
        std::dynamic_pointer_cast<Square>(Json::DeserializeFromString<std::shared_ptr<IShape>>(square)));
    const Reflection::Instance instance = Json::DeserializeFromString(TypeRegistry::Find<IShape>(), square);
    // The lookup asked for IShape, yet the instance holds the Square named in the text.
    ASSERT_TRUE(instance.As<Square>());
    EXPECT_EQ(instance.As<Square>()->side, 2);
    // Written from an Instance, the object has no type key, unlike a shape written through a
    // pointer to its interface.
    EXPECT_EQ(Json::SerializeToString(instance), R"({"side":2})");
    // The tree overload follows the type name as well, so asking for Base can return a Derived.
    const Reflection::Instance base = Json::DeserializeFromPropertyTree(
        TypeRegistry::Find<Base>(),
        Json::GetPropertyTreeFromJson(R"({"core_InstanceType":"Tests.Json.Derived"})"));
    EXPECT_TRUE(base.As<Derived>());
}

TEST_F(JsonObjectTest, CustomObjectsWriteAndReadThemselves) {
    Version version;
    version.major = 1;
    version.minor = 12;
    // The parts are joined by a dot and stay whole numbers: 1.12 means major 1 and minor 12, not a
    // decimal fraction.
    EXPECT_EQ(Json::SerializeToString(version), R"({"v":"1.12"})");
    const Version back = Json::DeserializeFromString<Version>(R"({"v":"3.4"})");
    EXPECT_EQ(back.major, 3);
    EXPECT_EQ(back.minor, 4);

    Sample s;
    // Makes the object's own writing fail. The field then holds null after its key, so the text
    // around it remains valid JSON, and the failure is logged once.
    s.version.broken = true;
    const std::string text = Json::SerializeToString(s);
    EXPECT_THAT(text, HasSubstr(R"("version":null)"));
    EXPECT_TRUE(nlohmann::json::accept(text));
    EXPECT_THAT(
        ErrorTexts(),
        ElementsAre("Unable to parse object Tests.Json.Version of type Tests.Json.Version with key version"));
}

TEST_F(JsonObjectTest, GenericDataCarriesItsTypeBesideItsValue) {
    GenericHolder holder;
    auto circle = std::make_shared<Circle>();
    circle->radius = 1;
    auto square = std::make_shared<Square>();
    square->side = 2;
    holder.payload = circle;
    // The null entry is there to check that the list keeps its length and positions.
    holder.payloads = {square, nullptr};
    holder.table = {{"a", 1}};
    holder.number = 5;
    // The same circle as in payload, to show both forms side by side: plain puts the type key
    // among the fields, payload wraps type and value separately.
    holder.plain = circle;
    const std::string text = Json::SerializeToString(holder);
    // Wrapping goes down into containers: the list names its declared element type while each
    // shape names its own, and even the integer in the table has its type beside it.
    EXPECT_EQ(text,
              R"({"payload":{"core_InstanceType":"Tests.Json.Circle","core_InstanceValue":{"radius":1}},)"
              R"("payloads":{"core_InstanceType":"List<Tests.Json.IShape>","core_InstanceValue":[)"
              R"({"core_InstanceType":"Tests.Json.Square","core_InstanceValue":{"side":2}},null]},)"
              R"("table":{"core_InstanceType":"Dictionary<String,Int32>","core_InstanceValue":)"
              R"({"a":{"core_InstanceType":"Int32","core_InstanceValue":1}}},)"
              R"("number":{"core_InstanceType":"Int32","core_InstanceValue":5},)"
              R"("plain":{"core_InstanceType":"Tests.Json.Circle","radius":1}})");
    // The null is written and also logged, so this one error is expected for a valid result.
    EXPECT_THAT(ErrorTexts(), ElementsAre("Array element is null"));

    const GenericHolder back = Json::DeserializeFromString<GenericHolder>(text);
    ASSERT_TRUE(std::dynamic_pointer_cast<Circle>(back.payload));
    EXPECT_EQ(std::dynamic_pointer_cast<Circle>(back.payload)->radius, 1);
    ASSERT_EQ(back.payloads.size(), 2u);
    EXPECT_EQ(std::dynamic_pointer_cast<Square>(back.payloads[0])->side, 2);
    // The null comes back as an empty pointer in the second position.
    EXPECT_FALSE(back.payloads[1]);
    EXPECT_EQ(back.table, (std::map<std::string, int>{{"a", 1}}));
    EXPECT_EQ(back.number, 5);
    EXPECT_TRUE(std::dynamic_pointer_cast<Circle>(back.plain));

    // The plain form is read too.
    const GenericHolder plain = Json::DeserializeFromString<GenericHolder>(R"({"number":6,"table":{"b":2}})");
    EXPECT_EQ(plain.number, 6);
    EXPECT_EQ(plain.table, (std::map<std::string, int>{{"b", 2}}));
}

TEST_F(JsonObjectTest, ContainersAndScalarsAtTheTopLevel) {
    const std::vector<Point> points = {{1, 2}, {3, 4}};
    EXPECT_EQ(Json::SerializeToString(points), R"([{"x":1,"y":2},{"x":3,"y":4}])");
    EXPECT_EQ(Json::DeserializeFromString<std::vector<Point>>(R"([{"x":1,"y":2},{"x":3,"y":4}])"), points);
    const std::map<std::string, std::vector<int>> map = {{"a", {1}}, {"b", {}}};
    EXPECT_EQ(Json::SerializeToString(map), R"({"a":[1],"b":[]})");
    // The extra parentheses keep the comma between the map's template arguments from splitting the
    // macro's arguments.
    EXPECT_EQ((Json::DeserializeFromString<std::map<std::string, std::vector<int>>>(R"({"a":[1],"b":[]})")),
              map);
    EXPECT_EQ(Json::SerializeToString(std::string("a\"b")), R"("a\"b")");
    EXPECT_EQ(Json::DeserializeFromString<std::string>(R"("a\"b")"), "a\"b");
    // White space around a single value is allowed, as it is around a document.
    EXPECT_EQ(Json::DeserializeFromString<int>(" 5 "), 5);
    // JSON has no form for NaN or infinity, so both become null; no error is logged for that.
    EXPECT_EQ(Json::SerializeToString(std::numeric_limits<double>::quiet_NaN()), "null");
    EXPECT_EQ(Json::SerializeToString(-std::numeric_limits<float>::infinity()), "null");
    EXPECT_EQ(Json::SerializeToString(1e21), "1E+21");
    // Asking for a tree gives the parsed document itself, in which the number is held as the text
    // "1".
    auto tree = Json::DeserializeFromString<std::shared_ptr<PropertyTree>>(R"({"a":1})");
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->GetProperty("a")->Value(), "1");
    EXPECT_EQ(Errors(), 0);
}

TEST_F(JsonObjectTest, ReferenceCyclesAreCutAndLogged) {
    // The two links point at each other, so writing without a cycle check would never end.
    auto a = std::make_shared<Link>();
    auto b = std::make_shared<Link>();
    a->id = 1;
    b->id = 2;
    a->next = b;
    b->next = a;
    const std::string text = Json::SerializeToString(*a);
    // Breaks the loop once the text is made; otherwise the two shared pointers would keep each
    // other alive and leak. Doing it earlier would leave no cycle to test.
    a->next.reset();
    EXPECT_TRUE(nlohmann::json::accept(text));
    // The text must also be readable by our own parser, not only by nlohmann-json.
    EXPECT_NO_THROW(Json::GetPropertyTreeFromJson(text));
    EXPECT_THAT(ErrorTexts(),
                ElementsAre("Unable to parse object Tests.Json.Link of type Tests.Json.Link with key next"));
}

TEST_F(JsonObjectTest, MissingInputIsReportedAndGivesDefaults) {
    // Empty text is reported and gives a default object, or an empty instance when the type is
    // passed at run time.
    EXPECT_EQ(Json::DeserializeFromString<Sample>("").count, 0);
    EXPECT_FALSE(Json::DeserializeFromString(TypeRegistry::Find<Sample>(), ""));
    EXPECT_THAT(ErrorTexts(), ElementsAre("Can't deserialize as object", "Can't deserialize as object"));
    // Text that breaks off is different from no text: it throws, even though throwing has not been
    // switched on here.
    EXPECT_THROW(Json::DeserializeFromString<Sample>("{\"count\":"), InvalidJsonFormatException);

    log.Clear();
    EXPECT_FALSE(Json::DeserializeFromPropertyTree(TypeRegistry::Find<Sample>(), nullptr));
    // Passes a real tree, so that the null type is the only thing wrong with the call.
    EXPECT_FALSE(Json::DeserializeFromPropertyTree(nullptr, std::make_shared<PropertyTree>()));
    EXPECT_EQ(Json::DeserializeFromPropertyTree<Sample>(nullptr).count, 0);
    // While throwing is off, an argument error is logged with this prefix and the call returns an
    // empty or default result.
    EXPECT_THAT(ErrorTexts(),
                ElementsAre("Exception has not been thrown! Property tree cannot be null",
                            "Exception has not been thrown! Type cannot be null when deserializing object",
                            "Exception has not been thrown! Property tree cannot be null"));
    ThrowErrors();
    // A try block is used instead of EXPECT_THROW because the message is checked too; it lacks the
    // prefix of the logged form. The ADD_FAILURE catches a call that returns normally.
    try {
        Json::DeserializeFromPropertyTree(nullptr, std::make_shared<PropertyTree>());
        ADD_FAILURE() << "no error raised";
    } catch (const ArgumentNullException& e) {
        EXPECT_EQ(e.Message(), "Type cannot be null when deserializing object");
    }
}

TEST_F(JsonObjectTest, TheContainerFormsAreGone) {
    const std::string removed =
        "Exception has not been thrown! This operation is no longer supported, due to Container being "
        "removed";
    // Each of the five calls logs the same message once and returns its empty result: null, a
    // default Point, an empty instance or an empty string.
    EXPECT_FALSE(Json::SerializeToContainer(Point{}));
    EXPECT_FALSE(Json::GetContainerFromJson("{}"));
    EXPECT_EQ(Json::DeserializeFromContainer<Point>(std::make_shared<PropertyTree>()), Point{});
    EXPECT_FALSE(
        Json::DeserializeFromContainer(TypeRegistry::Find<Point>(), std::make_shared<PropertyTree>()));
    EXPECT_EQ(Json::GetJsonFromContainer(std::make_shared<PropertyTree>()), "");
    EXPECT_THAT(ErrorTexts(), ElementsAre(removed, removed, removed, removed, removed));
    // With throwing on, the same call raises the exception instead of returning null.
    ThrowErrors();
    EXPECT_THROW(Json::GetContainerFromJson("{}"), NotSupportedException);
}

TEST_F(JsonObjectTest, HttpBodiesAreTheUtf8JsonOfTheirValue) {
    const Point point{1, 2};
    const JsonHttpContent content(point);
    EXPECT_EQ(content.MediaType(), "application/json");
    EXPECT_EQ(content.Bytes(), R"({"x":1,"y":2})");
    // Text that is already JSON is passed through as it is, without being quoted as a string
    // value.
    EXPECT_EQ(JsonHttpContent::FromJsonText("[1]").Bytes(), "[1]");

    const JsonPayload payload(point);
    EXPECT_EQ(payload.ContentType(), "application/json");
    // POST is the method when none is given.
    EXPECT_EQ(payload.Method(), "POST");
    EXPECT_EQ(payload.Bytes(), R"({"x":1,"y":2})");
    // A string passed to the constructor is a value, so it gets quotes; its two-byte character
    // stays raw UTF-8 and is not escaped.
    EXPECT_EQ(JsonPayload(std::string("\xC3\xA9"), "PUT").Bytes(), "\"\xC3\xA9\"");
    EXPECT_EQ(JsonPayload(point, "PUT").Method(), "PUT");
}

}  // namespace
}  // namespace Veldane::Serialization::Json
