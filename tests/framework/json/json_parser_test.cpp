// Reading JSON text: kinds and texts as written, the lenient path for unquoted tokens, the exact
// error messages, escapes and surrogates, and text that ends early, goes on after the value or
// nests too deep.
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/json/invalid_json_format_exception.h"
#include "framework/json/json.h"
#include "framework/json/json_parser.h"
#include "framework/json/json_writer.h"
#include "framework/utilities/work_counter.h"
#include "tests/framework/json/json_test_support.h"

namespace Veldane::Serialization::Json {
namespace {

using ::testing::ElementsAre;

// Tail of the message logged for a bare token that is not JSON. The tests put "The value " and the
// token before it, so the whole sentence is compared.
constexpr const char* kUnquotedSuffix =
    " is not a proper unescaped value in JSON. This will throw exceptions in future updates";

class JsonParserTest : public Veldane::testing::JsonTest {
protected:
    // The error text a parse raises, or "" when it does not raise.
    static std::string ErrorOf(std::string_view text) {
        // Only InvalidJsonFormatException is turned into text. Any other exception leaves the
        // helper and fails the calling test, so a parse that raises the wrong type cannot pass as
        // a message mismatch.
        try {
            JsonParser::Parse(text);
        } catch (const InvalidJsonFormatException& e) {
            return e.Message();
        }
        return "";
    }

    // The leaf is dereferenced unchecked, so the key must name a leaf of the tree. A subtree or an
    // absent key has to be tested with its own assertion first.
    static JsonObjectType TypeOf(const PropertyTree& tree, std::string_view key) {
        return JsonProperty::ObjectTypeOf(*tree.GetProperty(key));
    }
};

TEST_F(JsonParserTest, ScalarsKeepTheirTextAndKind) {
    // "z" and "q" end up with the same text, null, and differ only in kind. "a" mixes a bare and a
    // quoted number for the same reason: quoting decides the kind, not how the text looks.
    auto tree = Json::GetPropertyTreeFromJson(
        R"({"s":"x y","n":-1.50e+3,"t":true,"f":false,"z":null,"q":"null","a":[10,"2"],"o":{}})");
    EXPECT_EQ(tree->GetProperty("s")->Value(), "x y");
    EXPECT_EQ(TypeOf(*tree, "s"), JsonObjectType::String);
    EXPECT_EQ(tree->GetProperty("n")->Value(), "-1.50e+3");
    EXPECT_EQ(TypeOf(*tree, "n"), JsonObjectType::Number);
    EXPECT_EQ(TypeOf(*tree, "t"), JsonObjectType::Boolean);
    EXPECT_EQ(TypeOf(*tree, "f"), JsonObjectType::Boolean);
    EXPECT_EQ(TypeOf(*tree, "z"), JsonObjectType::Null);
    EXPECT_EQ(tree->GetProperty("z")->Value(), "null");
    EXPECT_EQ(TypeOf(*tree, "q"), JsonObjectType::String);
    EXPECT_TRUE(JsonProperty::IsNull(*tree->GetProperty("z")));
    EXPECT_FALSE(JsonProperty::IsNull(*tree->GetProperty("q")));

    auto array = tree->GetPropertyTree("a");
    ASSERT_TRUE(array);
    // The layout flag is what tells an array from an object, since array elements are stored under
    // the keys "0", "1" and so on. It matters most when both are empty, as with "o" here and "[]"
    // below.
    EXPECT_TRUE(array->HasSequentialLayout());
    EXPECT_EQ(array->GetProperty("0")->Value(), "10");
    EXPECT_EQ(TypeOf(*array, "1"), JsonObjectType::String);
    EXPECT_FALSE(tree->GetPropertyTree("o")->HasSequentialLayout());
    EXPECT_TRUE(tree->GetPropertyTree("o")->Empty());

    EXPECT_TRUE(Json::GetPropertyTreeFromJson("[]")->HasSequentialLayout());
    // Text of length zero gives an empty tree that is not an array. A single blank is different:
    // Parse raises the early end error for it, as the syntax table shows.
    auto empty = Json::GetPropertyTreeFromJson("");
    EXPECT_TRUE(empty->Empty());
    EXPECT_FALSE(empty->HasSequentialLayout());
}

TEST_F(JsonParserTest, UnquotedTokensThatAreNotJsonAreKeptAsTextWithAnError) {
    // Literal and number grammar: anything off by one character takes the lenient path.
    const std::vector<std::string> tokens = {"yes", "01",  "-",   "1.",  ".5",   "+1",  "1e",    "1e+",
                                             "-01", "0x1", "Inf", "NaN", "True", "nul", "1.2.3", "1_0"};
    for (const std::string& token : tokens) {
        SCOPED_TRACE(token);
        // Cleared for each token, so that the ElementsAre below proves exactly one error per token
        // and not a growing list.
        log.Clear();
        auto tree = Json::GetPropertyTreeFromJson("{\"v\":" + token + "}");
        ASSERT_TRUE(tree->GetProperty("v"));
        EXPECT_EQ(tree->GetProperty("v")->Value(), token);
        EXPECT_EQ(TypeOf(*tree, "v"), JsonObjectType::String);
        EXPECT_THAT(ErrorTexts(), ElementsAre("The value " + token + kUnquotedSuffix));
    }
    // The boundaries of the grammar that are valid.
    log.Clear();
    // No number is converted while reading, so 30 digits are as valid as one. The log is cleared
    // once before the loop and checked once after it, so a single complaint about any of these
    // fails the test.
    for (const std::string number :
         {"0", "-0", "0.5", "-0.0e-0", "10E+2", "123456789012345678901234567890"}) {
        SCOPED_TRACE(number);
        auto tree = Json::GetPropertyTreeFromJson("[" + number + "]");
        EXPECT_EQ(TypeOf(*tree, "0"), JsonObjectType::Number);
    }
    EXPECT_EQ(Errors(), 0);
}

TEST_F(JsonParserTest, SyntaxErrorsCarryPositionContextAndTheExactText) {
    // Positions are byte offsets from zero: in {"a" 1} the digit stands at 5. For text that ends
    // early the position is the length of the text, so the three bytes of a lone byte order mark
    // report 3.
    struct Case {
        std::string text;
        std::string message;
    };
    const std::vector<Case> cases = {
        {R"({"a" 1})",
         R"(JSON error at '5' '{"a" 1}': Read a '1' character, but because currently not parsing neither key, nor value, this is not allowed.)"},
        {"[1:2]", "JSON error at '2' '[1:2]': Read a ':' character, but there is no key before it."},
        {"{:1}", "JSON error at '1' '{:1}': Read a ':' character, but there is no key before it."},
        {R"({"a"::1})",
         R"(JSON error at '5' '{"a"::1}': Read a ':' character, but there is no key before it.)"},
        {R"([ab"c"])",
         R"(JSON error at '3' '[ab"c"]': Read a '"' character, but currently parsing unenquoted value, this is not allowed!)"},
        {"[1,]",
         "JSON error at '3' '[1,]': Read a ']' character, but because currently not parsing neither key, nor "
         "value, this is not allowed."},
        {"[,1]",
         "JSON error at '1' '[,1]': Read a ',' character, but because currently not parsing neither key, nor "
         "value, this is not allowed."},
        {R"({"a":1,})",
         R"(JSON error at '7' '{"a":1,}': Read a '}' character, but because currently not parsing neither key, nor value, this is not allowed.)"},
        {"[1}",
         "JSON error at '2' '[1}': Read a '}' character, but because currently not parsing neither key, nor "
         "value, this is not allowed."},
        {"{a:1}",
         "JSON error at '1' '{a:1}': Read a 'a' character, but because currently not parsing neither key, "
         "nor value, this is not allowed."},
        {R"(["a" "b"])",
         R"(JSON error at '5' '["a" "b"]': Read a '"' character, but because currently not parsing neither key, nor value, this is not allowed.)"},
        // Text after the value.
        {"[1] x",
         "JSON error at '4' '[1] x': Read a 'x' character, but because currently not parsing neither key, "
         "nor value, this is not allowed."},
        {"{}}",
         "JSON error at '2' '{}}': Read a '}' character, but because currently not parsing neither key, nor "
         "value, this is not allowed."},
        {"[1]\xC3\xA9",
         "JSON error at '3' '[1]\xC3\xA9': Read a '\xC3\xA9' character, but because currently not parsing "
         "neither key, nor value, this is not allowed."},
        // Text that ends early.
        {R"({"a":[1,2)",
         R"(JSON error at '9' '{"a":[1,2': The text ended before the JSON value was complete.)"},
        {R"(["ab)", R"(JSON error at '4' '["ab': The text ended before the JSON value was complete.)"},
        {" ", "JSON error at '1' ' ': The text ended before the JSON value was complete."},
        {"\xEF\xBB\xBF",
         "JSON error at '3' '\xEF\xBB\xBF': The text ended before the JSON value was complete."},
        // Control characters must be escaped inside quotes.
        {"[\"a\tb\"]",
         "JSON error at '3' '[\"a\tb\"]': Read an unescaped control character inside a quoted text, this is "
         "not allowed."},
        // The context is 30 characters from 10 before the position.
        {"[1111111111,2222222222 3333333333,4444444444]",
         "JSON error at '23' '222222222 3333333333,444444444': Read a '3' character, but because currently "
         "not parsing neither key, nor value, this is not allowed."},
        // Escapes.
        {R"(["\x"])", "The incoming character 'x' (120) is not a valid escaped character!"},
        {"[\"\\\xC3\xA9\"]", "The incoming character '\xC3\xA9' (233) is not a valid escaped character!"},
        {R"(["\u12G4"])", "The incoming unicode sequence '0x12G4' can not be parsed to an integer!"},
        {R"(["\u 12 "])", "The incoming unicode sequence '0x 12 ' can not be parsed to an integer!"},
        {R"(["\u12"])", "The incoming unicode sequence '0x12\"]' can not be parsed to an integer!"},
        {R"(["\u12)", R"(JSON error at '6' '["\u12': The text ended before the JSON value was complete.)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // ErrorOf gives "" when nothing is raised and no expected message is empty, so text that
        // is wrongly accepted fails here as well.
        EXPECT_EQ(ErrorOf(c.text), c.message);
    }
}

TEST_F(JsonParserTest, EveryProperPrefixOfADocumentRaisesWithoutReadingPastIt) {
    const std::string document =
        R"({"a":[1,-2.5e3,true,false,null,"x\u00e9\ud83d\ude00\n"],"b":{"c":{}},"d":[[]],"e":"\\"})";
    // The whole text has to parse first. If it were faulty itself, the prefixes would raise for
    // that reason and the loop would prove nothing.
    ASSERT_NO_THROW(JsonParser::Parse(document));
    // Length 0 is left out because empty text has its own meaning, an empty tree, in the calls
    // that return one. The full length is left out because it is the valid document; each shorter
    // prefix lacks at least the closing brace.
    for (size_t length = 1; length < document.size(); ++length) {
        SCOPED_TRACE(document.substr(0, length));
        // An exactly sized buffer: one byte read past the end is a sanitizer report.
        auto bytes = std::make_unique<char[]>(length);
        // No terminator is copied, so a reader that relies on a zero byte instead of the length of
        // the view runs off the buffer.
        std::memcpy(bytes.get(), document.data(), length);
        EXPECT_THROW(JsonParser::Parse(std::string_view(bytes.get(), length)), InvalidJsonFormatException);
    }
}

TEST_F(JsonParserTest, NestingStopsAt256Levels) {
    // Gives depth opening brackets followed by as many closing ones: nested(3) is [[[]]].
    auto nested = [](int depth) {
        return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
    };
    auto tree = Json::GetPropertyTreeFromJson(nested(256));
    // Starts at 1 for the outermost array. Each step goes into element "0", and the innermost
    // array has none, so the null pointer ends the loop: 255 steps for 256 levels.
    int levels = 1;
    for (auto t = tree; (t = t->GetPropertyTree("0"));) ++levels;
    EXPECT_EQ(levels, 256);

    // The bracket that goes too deep is number 257, at offset 256. The context starts at 246, so
    // it shows the 11 opening brackets from 246 to 256 and then 19 closing ones, 30 characters
    // again.
    EXPECT_EQ(ErrorOf(nested(257)), "JSON error at '256' '" + std::string(11, '[') + std::string(19, ']') +
                                        "': The JSON value nests deeper than 256 levels.");
    // Far deeper text is refused at the limit, not by running out of stack.
    EXPECT_THROW(JsonParser::Parse(std::string(200000, '[')), InvalidJsonFormatException);
    // A brace directly after a brace is not JSON at any depth, as a key has to come first, so only
    // the type of the exception is checked here.
    EXPECT_THROW(JsonParser::Parse(std::string(100000, '{')), InvalidJsonFormatException);
    std::string objects;
    // Objects nested through a key are well formed all the way, 300 opened and 300 closed, so
    // depth is the one reason to refuse this text.
    for (int i = 0; i < 300; ++i) objects += "{\"k\":";
    EXPECT_THROW(JsonParser::Parse(objects + "1" + std::string(300, '}')), InvalidJsonFormatException);
}

TEST_F(JsonParserTest, EscapesAndSurrogatesBecomeUtf8) {
    // The first member is the body of a JSON string without its quotes, the second the UTF-8 bytes
    // it has to become.
    struct Case {
        std::string escaped;
        std::string text;
    };
    // Raw literals keep the backslashes for the parser to read. The pair d83d de00 joins to
    // U+1F600, which is F0 9F 98 80. A half without its partner becomes U+FFFD, EF BF BD, and must
    // not swallow what follows: in d800 d800 dc00 the first is replaced and the other two still
    // join to U+10000. The bytes ED A0 80 would encode a surrogate, which UTF-8 forbids, so all
    // three are replaced. Literals are split before A and b because a \x escape would take those
    // letters as further hex digits.
    const std::vector<Case> cases = {
        {R"(\"\\\/\b\f\n\r\t)", "\"\\/\b\f\n\r\t"},
        {R"(\u00e9)", "\xC3\xA9"},
        {R"(\u00E9\u0041)",
         "\xC3\xA9"
         "A"},
        {R"(\u0000)", std::string(1, '\0')},
        {R"(\ud83d\ude00)", "\xF0\x9F\x98\x80"},
        {R"(\uD83D\uDE00)", "\xF0\x9F\x98\x80"},
        // Unpaired surrogates.
        {R"(\ud800)", "\xEF\xBF\xBD"},
        {R"(\udc00)", "\xEF\xBF\xBD"},
        {R"(\ud800\u0041)",
         "\xEF\xBF\xBD"
         "A"},
        {R"(\ud800\ud800\udc00)", "\xEF\xBF\xBD\xF0\x90\x80\x80"},
        {R"(\ude00\ud83d)", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {R"(\ud800\n)", "\xEF\xBF\xBD\n"},
        // Raw UTF-8 stays; malformed bytes become U+FFFD one by one.
        {"\xE2\x82\xAC", "\xE2\x82\xAC"},
        {"a\xFF"
         "b\xC3",
         "a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD"},
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\x7F", "\x7F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escaped);
        auto tree = Json::GetPropertyTreeFromJson("[\"" + c.escaped + "\"]");
        EXPECT_EQ(tree->GetProperty("0")->Value(), c.text);
    }
    // Keys are read the same way.
    auto tree = Json::GetPropertyTreeFromJson(R"({"\u00e9\ud800":1})");
    // The key combines both cases: an escape that decodes to two bytes, then a lone surrogate that
    // becomes the three bytes of U+FFFD.
    EXPECT_TRUE(tree->ContainsKey("\xC3\xA9\xEF\xBF\xBD"));
}

TEST_F(JsonParserTest, ARepeatedKeyKeepsItsLastValue) {
    // The three repeats cover the changes of kind: "a" goes from leaf to subtree, "b" from subtree
    // to leaf and "c" stays a leaf. The old entry has to go in each case, which the count of 3
    // confirms.
    auto tree = Json::GetPropertyTreeFromJson(R"({"a":1,"b":{"x":1},"a":{"y":2},"b":"s","c":1,"c":2})");
    EXPECT_TRUE(tree->ContainsPropertyTreeKey("a"));
    EXPECT_EQ(tree->GetProperty("a/y")->Value(), "2");
    EXPECT_EQ(tree->GetProperty("b")->Value(), "s");
    EXPECT_EQ(tree->GetProperty("c")->Value(), "2");
    EXPECT_EQ(tree->Count(), 3u);
    EXPECT_EQ(Errors(), 0);
}

// A parsed leaf is text in its entry until asked for; once made it is one object that tells the
// tree holding it then (even a tree it moved to), and copies, merges and the writer keep the text
// and kind of leaves nobody made.
TEST_F(JsonParserTest, ParsedLeavesAreMadeOnceWhenAskedForAndThenTellTheirTree) {
    auto parsed =
        Json::GetPropertyTreeFromJson(R"({"s":"t\u00e9","n":-1.5e3,"b":true,"z":null,"o":{"k":"v"}})");
    const auto& entries = parsed->Properties();
    // Four and not five: "o" is a subtree, and Properties() lists leaves only.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(JsonWriter::Write(*parsed),
              "{\"s\":\"t\xC3\xA9\",\"n\":-1.5e3,\"b\":true,\"z\":null,\"o\":{\"k\":\"v\"}}");
    // Checked before the first GetProperty, since asking for a leaf is what makes it. The write
    // above has already gone through the tree, so this also shows that writing makes none.
    for (const auto& entry : entries) EXPECT_EQ(entry.value.Made(), nullptr) << entry.key;
    EXPECT_EQ(entries[0].value.Text(), "t\xC3\xA9");
    EXPECT_EQ(JsonProperty::ObjectTypeOf(entries[1].value.Kind()), JsonObjectType::Number);

    PropertyTree copy(*parsed);
    EXPECT_EQ(copy.Properties()[0].value.Made(), nullptr);
    EXPECT_EQ(JsonWriter::Write(copy), JsonWriter::Write(*parsed));

    // The tree is moved twice, here and into inner, while its leaves are still unmade. A leaf made
    // later has to report to the tree it is in by then, not to one of the emptied sources.
    PropertyTree moved(std::move(copy));
    PropertyTree outer;
    auto inner = std::make_shared<PropertyTree>(std::move(moved));
    outer.AddPropertyTree("in", inner);
    int innerChanges = 0;
    int outerChanges = 0;
    auto a = inner->ObjectChanged.Subscribe([&] { ++innerChanges; });
    auto b = outer.ObjectChanged.Subscribe([&] { ++outerChanges; });
    std::shared_ptr<PropertyLeaf> leaf = inner->GetProperty("n");
    ASSERT_TRUE(leaf);
    // A second request must give the same object. With a new one each time, a subscriber on the
    // first would miss changes made through the second.
    EXPECT_EQ(inner->GetProperty("n").get(), leaf.get());
    EXPECT_EQ(inner->Properties()[1].value.Made(), leaf.get());
    EXPECT_EQ(JsonProperty::ObjectTypeOf(*leaf), JsonObjectType::Number);
    std::string seen;
    auto c = leaf->ValueChanged.Subscribe([&](const std::string& v) { seen = v; });
    // One change travels from the leaf to inner and on to outer, and each has to announce it once.
    // A count of 2 would mean the leaf or the subtree was connected twice.
    leaf->SetValue("2");
    EXPECT_EQ(seen, "2");
    EXPECT_EQ(innerChanges, 1);
    EXPECT_EQ(outerChanges, 1);
    // The new value is written without quotes, because SetValue changed the text and left the kind
    // at Number.
    EXPECT_EQ(JsonWriter::Write(outer),
              "{\"in\":{\"s\":\"t\xC3\xA9\",\"n\":2,\"b\":true,\"z\":null,\"o\":{\"k\":\"v\"}}}");

    // A merge from unmade leaves sets values and kinds and announces them with the old value.
    auto patch = Json::GetPropertyTreeFromJson(R"({"n":"3","b":false,"new":1})");
    std::string from;
    auto d = leaf->ValueChangedFrom.Subscribe([&](const std::string& o, const std::string&) { from = o; });
    // The patch meets three situations: "n" is already made here, "b" is not, and "new" does not
    // exist yet. The held leaf must be changed in place, so the same pointer shows "3" and the
    // kind String afterwards.
    inner->Update(*patch);
    EXPECT_EQ(from, "2");
    EXPECT_EQ(leaf->Value(), "3");
    EXPECT_EQ(JsonProperty::ObjectTypeOf(*leaf), JsonObjectType::String);
    EXPECT_EQ(inner->GetProperty("b")->Value(), "false");
    EXPECT_EQ(JsonProperty::ObjectTypeOf(*inner->GetProperty("new")), JsonObjectType::Number);
    // Reading the patch for the merge must leave its own entries as plain text.
    EXPECT_EQ(patch->Properties()[0].value.Made(), nullptr);
    EXPECT_EQ(Errors(), 0);
}

// Entries hold short texts in place and long ones apart: both sides of the bound, escaped ones
// too, survive copies, moves and the writer.
TEST_F(JsonParserTest, ParsedTextsOfEveryLengthKeepTheirBytes) {
    // The last text is written with a backslash and an n, two characters that are read as one line
    // break, so its stored length differs from its length in the document.
    const std::vector<std::string> texts = {"", std::string(23, 'a'), std::string(24, 'b'),
                                            std::string(300, 'c'), "x\\n" + std::string(30, 'd')};
    std::string json = "[";
    // The size is 1 while only the bracket is there, so the first text gets no comma before it.
    for (const auto& text : texts) json += (json.size() > 1 ? ",\"" : "\"") + text + "\"";
    json += "]";
    auto parsed = Json::GetPropertyTreeFromJson(json);
    std::vector<PropertyTree> copies;
    copies.emplace_back(*parsed);
    copies.emplace_back(PropertyTree(*parsed));  // moved into place
    // Pointers into the vector are taken after the last emplace_back, because growth could move
    // the trees and leave them dangling.
    for (const PropertyTree* tree : {parsed.get(), &copies[0], &copies[1]}) {
        ASSERT_EQ(tree->Properties().size(), texts.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            const std::string expected = i == 4 ? "x\n" + std::string(30, 'd') : texts[i];
            EXPECT_EQ(tree->Properties()[i].value.Text(), expected) << i;
        }
        // Comparing with the source text works here because the line break is written back in the
        // same escaped form it was read from.
        EXPECT_EQ(JsonWriter::Write(*tree), json);
    }
    EXPECT_EQ(copies[1].GetProperty("3")->Value(), texts[3]);
}

// A parsed document's trees share its memory: a subtree kept after the document is dropped still
// reads, grows, copies and moves; two subtrees of one document grow on two threads at once.
TEST_F(JsonParserTest, SubtreesOutliveTheirDocumentAndGrowAfterTheParse) {
    // Declared outside the block, so both subtrees are still held when the document, and with it
    // the root tree, is destroyed at the closing brace.
    std::shared_ptr<PropertyTree> kept;
    std::shared_ptr<PropertyTree> other;
    {
        auto document = JsonParser::Parse(R"({"a":{"x":1,"list":[1,2]},"b":{"y":"t"}})");
        kept = document.tree->GetPropertyTree("a");
        other = document.tree->GetPropertyTree("b");
    }
    ASSERT_TRUE(kept);
    ASSERT_TRUE(other);
    // Each thread changes its own subtree, and what they have in common is the memory of the
    // parse. The main thread reads "other" only after the join.
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i) other->AddProperty("w" + std::to_string(i), std::to_string(i));
    });
    for (int i = 0; i < 200; ++i) kept->AddProperty("k" + std::to_string(i), std::string(40, 'v'));
    worker.join();
    // The 200 added leaves plus "x" and the subtree "list" from the document, as Count() takes in
    // both sorts.
    EXPECT_EQ(kept->Count(), 202u);
    EXPECT_EQ(other->GetProperty("w199")->Value(), "199");
    EXPECT_EQ(kept->GetProperty("list/1")->Value(), "2");

    // The copy has to come before the move, which takes the contents out of kept. The reset then
    // drops the old tree, so both results must stand without it.
    PropertyTree copy(*kept);
    PropertyTree moved(std::move(*kept));
    kept.reset();
    EXPECT_EQ(JsonWriter::Write(copy), JsonWriter::Write(moved));
    EXPECT_EQ(moved.GetProperty("k199")->Value(), std::string(40, 'v'));
    // Adding once more after the move shows that the moved tree can still grow, not just be read.
    moved.AddPropertyTree("later")->AddProperty("z", "1");
    EXPECT_EQ(moved.GetProperty("later/z")->Value(), "1");
    EXPECT_EQ(Errors(), 0);
}

// Keys are held in place up to 15 bytes and texts up to 21: both sides of each bound, escaped
// keys among them, keep their bytes and kinds through lookups, copies, moves and the writer.
TEST_F(JsonParserTest, KeysAndTextsAtTheInPlaceBoundsKeepTheirBytesAndKinds) {
    // Lengths count after decoding. Fourteen e and an escaped backslash take 16 bytes in the
    // document but 15 as a key, so they still fit in place; fifteen f and the escaped letter
    // become 17 and do not.
    const std::vector<std::string> keys = {"",
                                           std::string(15, 'k'),
                                           std::string(16, 'l'),
                                           std::string(14, 'e') + "\\\\",
                                           std::string(15, 'f') + "\\u00e9",
                                           std::string(100, 'm')};
    // Quoted texts of 21 and 22 bytes lie on either side of the bound, and so do the bare numbers,
    // where the minus sign makes the second one 22.
    const std::vector<std::string> values = {"\"" + std::string(21, 'a') + "\"",
                                             "\"" + std::string(22, 'b') + "\"",
                                             std::string(21, '1'),
                                             "-" + std::string(21, '2'),
                                             "true",
                                             "null"};
    std::string json = "{";
    for (size_t i = 0; i < keys.size(); ++i) json += (i ? ",\"" : "\"") + keys[i] + "\":" + values[i];
    // The subtree's own key has 24 bytes and the one inside it 16, so keys beyond the bound are
    // tried for subtrees as well as for leaves.
    json += ",\"tree" + std::string(20, 't') + "\":{\"" + std::string(16, 'n') + "\":[]}}";
    auto parsed = Json::GetPropertyTreeFromJson(json);
    const std::vector<std::string> read = {"",
                                           std::string(15, 'k'),
                                           std::string(16, 'l'),
                                           std::string(14, 'e') + "\\",
                                           std::string(15, 'f') + "\xC3\xA9",
                                           std::string(100, 'm')};
    const JsonObjectType kinds[] = {JsonObjectType::String, JsonObjectType::String,  JsonObjectType::Number,
                                    JsonObjectType::Number, JsonObjectType::Boolean, JsonObjectType::Null};
    std::vector<PropertyTree> copies;
    copies.emplace_back(*parsed);
    copies.emplace_back(PropertyTree(*parsed));  // moved into place
    for (const PropertyTree* tree : {parsed.get(), &copies[0], &copies[1]}) {
        // The subtree added last is not among these entries, so index i here matches index i of
        // keys, values, read and kinds.
        ASSERT_EQ(tree->Properties().size(), keys.size());
        for (size_t i = 0; i < keys.size(); ++i) {
            const auto& entry = tree->Properties()[i];
            EXPECT_EQ(entry.key, read[i]) << i;
            EXPECT_EQ(entry.key.size(), read[i].size()) << i;
            EXPECT_EQ(JsonProperty::ObjectTypeOf(entry.value.Kind()), kinds[i]) << i;
            EXPECT_TRUE(tree->ContainsKey(read[i])) << i;
        }
        EXPECT_EQ(tree->Properties()[1].value.Text(), std::string(22, 'b'));
        EXPECT_EQ(tree->Properties()[3].value.Text(), "-" + std::string(21, '2'));
        auto subtree = tree->GetPropertyTree("tree" + std::string(20, 't'));
        ASSERT_TRUE(subtree);
        EXPECT_TRUE(subtree->GetPropertyTree(std::string(16, 'n')));
        EXPECT_EQ(JsonWriter::Write(*tree), JsonWriter::Write(*parsed));
    }
    // A made leaf keeps the text and kind the entry held.
    auto leaf = copies[1].GetProperty(std::string(16, 'l'));
    ASSERT_TRUE(leaf);
    EXPECT_EQ(leaf->Value(), std::string(21, '1'));
    EXPECT_EQ(JsonProperty::ObjectTypeOf(*leaf), JsonObjectType::Number);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(JsonParserTest, ReadsOneValueFromAnOffsetAndReportsWhereItEnded) {
    const std::string text = R"(xx {"a":[1]}  tail)";
    size_t end = 0;
    // Reading starts at the brace at offset 3, whose partner stands at 11, so end is 12, one past
    // the value. What follows is left to the caller, whereas Parse raises an error for text after
    // the value.
    auto tree = JsonParser::ParseJsonToPropertyTree(text, 3, end);
    EXPECT_EQ(end, 12u);
    EXPECT_EQ(tree->GetProperty("a/0")->Value(), "1");

    auto scalar = JsonParser::ParseJsonToPropertyTree(" 42 ", 0, end);
    // The leading blank is skipped and the trailing one is not consumed: 42 fills offsets 1 and 2.
    EXPECT_EQ(end, 3u);
    // A bare value has no key, so it is stored in a tree under the empty one.
    EXPECT_EQ(scalar->GetProperty("")->Value(), "42");

    EXPECT_TRUE(JsonParser::ParseJsonToPropertyTree("", 0, end)->Empty());
    EXPECT_EQ(end, 0u);
}

TEST_F(JsonParserTest, BareValuesAndTheByteOrderMark) {
    auto document = JsonParser::Parse(" \"x\" ");
    ASSERT_TRUE(document.value);
    // A bare value fills the value member and leaves the tree null, so callers of Parse must test
    // which one they got.
    EXPECT_FALSE(document.tree);
    EXPECT_EQ(document.value->Value(), "x");
    EXPECT_EQ(JsonProperty::ObjectTypeOf(*document.value), JsonObjectType::String);

    EXPECT_EQ(Json::GetPropertyTreeFromJson("-1e2")->GetProperty("")->Value(), "-1e2");
    EXPECT_EQ(Json::GetPropertyTreeFromJson("\xEF\xBB\xBF{\"a\":1}")->GetProperty("a")->Value(), "1");
    // Only at the very start: elsewhere it is an unquoted token.
    EXPECT_EQ(Json::GetPropertyTreeFromJson("[\xEF\xBB\xBF]")->GetProperty("0")->Value(), "\xEF\xBB\xBF");
    // The single error comes from the mark inside the array, which took the lenient path. The mark
    // at the start of the text above logged nothing.
    EXPECT_EQ(Errors(), 1);
}

TEST_F(JsonParserTest, ValidatesStrictJsonWithoutLogging) {
    EXPECT_TRUE(JsonParser::IsValidJson(R"({"a":[1,true,null,"x"]})"));
    EXPECT_TRUE(JsonParser::IsValidJson(" 1 "));
    // Stricter than reading: a bare token is refused here although the parser would keep it as
    // text, and empty text is refused although it reads as an empty tree. The final check shows
    // that refusing leaves no error in the log.
    EXPECT_FALSE(JsonParser::IsValidJson("[yes]"));
    EXPECT_FALSE(JsonParser::IsValidJson("[1] 2"));
    EXPECT_FALSE(JsonParser::IsValidJson(""));
    EXPECT_FALSE(JsonParser::IsValidJson("{"));
    EXPECT_EQ(Errors(), 0);
}

// Inputs a server reply can hold that once took time quadratic in their size. The work of a parse
// (members placed, compared, moved, walked) is counted, never timed: for a document of twice the
// size it must stay near twice as much.
struct ScalingCase {
    // Becomes part of the test's name, so it has to be unique in the table and made of letters,
    // digits or underscores, as GoogleTest requires.
    const char* name;
    std::function<std::string(size_t)> document;
    // The full size. The test also builds the document at half of it, so it should be even, and
    // check is called for the full one alone.
    size_t size;
    std::function<void(const PropertyTree&, size_t)> check;
};

class JsonParserScalingTest : public Veldane::testing::JsonTest,
                              public ::testing::WithParamInterface<ScalingCase> {
protected:
    // The counter runs on, so the cost is the difference across the call. The text is built before
    // the first reading and the document is released after the second, so neither adds to the
    // result.
    static size_t StepsToParse(const std::string& text, std::shared_ptr<PropertyTree>* tree = nullptr) {
        const size_t before = WorkCounter::Steps();
        auto document = JsonParser::Parse(text);
        const size_t steps = WorkCounter::Steps() - before;
        if (tree) *tree = document.tree;
        return steps;
    }
};

// Builds an object of n members, where member(i) supplies the key with its quotes, the colon and
// the value.
std::string Repeated(size_t n, const std::function<std::string(size_t)>& member) {
    std::string out = "{";
    for (size_t i = 0; i < n; ++i) {
        if (i) out += ',';
        out += member(i);
    }
    return out + "}";
}

const ScalingCase kScalingCases[] = {
    {"OneKeyRepeated",
     [](size_t n) { return Repeated(n, [](size_t i) { return "\"k\":" + std::to_string(i); }); }, 20000,
     [](const PropertyTree& tree, size_t n) {
         EXPECT_EQ(tree.Count(), 1u);
         // Values run from 0 to n - 1, so the survivor of 20000 members is 19999.
         EXPECT_EQ(tree.GetProperty("k")->Value(), std::to_string(n - 1));
     }},
    // Half the keys come back, alternately as a subtree: each ends at the last position, in the
    // kind it had last.
    {"ManyKeysRepeatedChangingKind",
     [](size_t n) {
         return Repeated(n, [n](size_t i) {
             // With n = 20000 the first 10000 members give key0 to key9999 a number. The second
             // 10000 go through the same keys again, where odd ones become a subtree and even ones
             // a string.
             const size_t key = i < n / 2 ? i : i - n / 2;
             const std::string name = "\"key" + std::to_string(key) + "\":";
             return i < n / 2 ? name + std::to_string(i) : name + (key % 2 ? "{\"x\":1}" : "\"s\"");
         });
     },
     20000,
     [](const PropertyTree& tree, size_t n) {
         EXPECT_EQ(tree.Count(), n / 2);
         // Of the 10000 keys the 5000 even ones end as leaves, the last being key9998. Both
         // figures need a size that is a multiple of 4.
         EXPECT_EQ(tree.Properties().size(), n / 4);
         EXPECT_EQ(tree.Properties().back().key, "key" + std::to_string(n / 2 - 2));
         EXPECT_EQ(tree.GetProperty("key0")->Value(), "s");
         EXPECT_EQ(tree.GetProperty("key1/x")->Value(), "1");
         const std::string written = JsonWriter::Write(tree);
         // Leaves are written before subtrees, so key2 follows key0 directly although key1 came
         // between them in the document.
         EXPECT_EQ(written.substr(0, 17), "{\"key0\":\"s\",\"key2");
     }},
    {"EmptyObjectsUnderDeepArrays",
     [](size_t n) {
         // The objects lie one level below the 254 arrays, at 255, which stays within the limit of
         // 256.
         std::string out(254, '[');
         for (size_t i = 0; i < n; ++i) out += i ? ",{}" : "{}";
         return out + std::string(254, ']');
     },
     200000,
     [](const PropertyTree& tree, size_t n) {
         const PropertyTree* level = &tree;
         // The root is level 1, so 253 steps lead to the innermost array, the one that holds the n
         // objects.
         for (int depth = 1; depth < 254; ++depth) level = level->GetPropertyTree("0").get();
         ASSERT_NE(level, nullptr);
         EXPECT_EQ(level->Count(), n);
         EXPECT_TRUE(level->GetPropertyTree(std::to_string(n - 1))->Empty());
     }},
};

TEST_P(JsonParserScalingTest, WorkGrowsLinearlyWithTheDocument) {
    const ScalingCase& c = GetParam();
    std::shared_ptr<PropertyTree> tree;
    const size_t full = StepsToParse(c.document(c.size), &tree);
    const size_t half = StepsToParse(c.document(c.size / 2));
    ASSERT_TRUE(tree);
    c.check(*tree, c.size);
    // Linear work gives about 2 and quadratic work about 4. The lower bound matters too: if the
    // counter missed the work that grows with the document, the ratio would fall towards 1, and a
    // counter that stood still would give 0 / 0, which fails both comparisons.
    const double ratio = static_cast<double>(full) / static_cast<double>(half);
    EXPECT_GT(ratio, 1.6) << full << " against " << half;
    EXPECT_LT(ratio, 2.5) << full << " against " << half;
    EXPECT_EQ(Errors(), 0);
}

INSTANTIATE_TEST_SUITE_P(Inputs, JsonParserScalingTest, ::testing::ValuesIn(kScalingCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Veldane::Serialization::Json
