// Generated documents (seeded random nesting, every escape class, numbers in every grammar form,
// random white space) read by our parser and written back must hold the value nlohmann-json reads
// from the original text, in compact and in pretty form.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "framework/json/json_parser.h"
#include "framework/json/json_writer.h"
#include "tests/framework/json/json_test_support.h"

namespace Veldane::Serialization::Json {
namespace {

// Builds JSON text by recursive descent: Object and Array call Value, which calls them again one
// level deeper. The methods append to one string and draw from one random engine, so adding,
// removing or reordering a draw changes the documents that follow it.
class DocumentGenerator {
public:
    explicit DocumentGenerator(uint32_t seed) : random(seed) {}

    // The root is an object or an array, never a bare scalar; scalars appear only inside them.
    std::string Document() {
        std::string out;
        Space(out);
        if (Chance(50)) {
            Object(out, 0);
        } else {
            Array(out, 0);
        }
        Space(out);
        return out;
    }

private:
    // Gives 0 to count - 1. The count must be at least 1, since the distribution needs its lower
    // bound not above its upper one.
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }
    bool Chance(int percent) { return Pick(100) < percent; }

    // Three calls in four add nothing; the run has no fixed limit, each further character having a
    // 25% chance.
    void Space(std::string& out) {
        static const char kSpace[] = {' ', '\t', '\n', '\r'};
        while (Chance(25)) out += kSpace[Pick(4)];
    }

    void Value(std::string& out, int depth) {
        // From depth 7 on only kinds 0 to 4 can be drawn, all scalars, which ends the recursion.
        // Strings hold two of the kinds and so come up twice as often as numbers.
        const int kind = Pick(depth >= 7 ? 5 : 7);
        switch (kind) {
            case 0:
                String(out);
                break;
            case 1:
                Number(out);
                break;
            case 2:
                out += Chance(50) ? "true" : "false";
                break;
            case 3:
                out += "null";
                break;
            case 4:
                String(out);
                break;
            case 5:
                Object(out, depth + 1);
                break;
            default:
                Array(out, depth + 1);
                break;
        }
    }

    // Names are drawn independently, so one object can repeat a name, the empty one above all;
    // both readers must then settle on the same value.
    void Object(std::string& out, int depth) {
        out += '{';
        const int count = Pick(6);
        for (int i = 0; i < count; ++i) {
            if (i) out += ',';
            Space(out);
            String(out);
            Space(out);
            out += ':';
            Space(out);
            Value(out, depth);
            Space(out);
        }
        out += '}';
    }

    void Array(std::string& out, int depth) {
        out += '[';
        // Space before the first element lets an empty array come out as "[ ]" as well as "[]".
        Space(out);
        const int count = Pick(7);
        for (int i = 0; i < count; ++i) {
            if (i) out += ',';
            Space(out);
            Value(out, depth);
            Space(out);
        }
        out += ']';
    }

    static void Hex(std::string& out, uint32_t unit, bool upper) {
        const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
        out += "\\u";
        // Takes four bits at a time from the top: 0x00E9 gives 0, 0, E, 9, so leading zeros are
        // kept and there are four digits, as the escape requires.
        for (int shift = 12; shift >= 0; shift -= 4) out += digits[(unit >> shift) & 0xF];
    }

    void String(std::string& out) {
        static const std::vector<std::string> kRaw = {
            "a",
            "Z",
            "0",
            " ",
            "/",
            "~",
            "\x7F",
            "\xC3\xA9",          // U+00E9
            "\xC2\xAD",          // U+00AD, escaped on write
            "\xD8\x80",          // U+0600
            "\xE2\x80\xA8",      // U+2028
            "\xE2\x81\xA0",      // U+2060
            "\xEF\xBB\xBF",      // U+FEFF
            "\xEF\xBF\xBD",      // U+FFFD
            "\xEF\xBF\xBF",      // U+FFFF
            "\xE4\xB8\xAD",      // a CJK letter
            "\xF0\x9F\x98\x80",  // outside the BMP
        };
        static const std::vector<std::string> kEscapes = {"\\\"", "\\\\", "\\/", "\\b",
                                                          "\\f",  "\\n",  "\\r", "\\t"};
        out += '"';
        const int count = Pick(8);
        for (int i = 0; i < count; ++i) {
            switch (Pick(4)) {
                case 0:
                    out += kRaw[static_cast<size_t>(Pick(static_cast<int>(kRaw.size())))];
                    break;
                case 1:
                    out += kEscapes[static_cast<size_t>(Pick(static_cast<int>(kEscapes.size())))];
                    break;
                case 2: {
                    // Any code unit outside the surrogates, control characters included.
                    uint32_t unit;
                    // Draws again on a surrogate, because half a pair on its own is no character
                    // and nlohmann-json would refuse the text.
                    do {
                        unit = static_cast<uint32_t>(Pick(0x10000));
                    } while (unit >= 0xD800 && unit <= 0xDFFF);
                    Hex(out, unit, Chance(50));
                    break;
                }
                default: {
                    // Covers 0x10000 to 0x10FFFF as a surrogate pair. For 0x1F600 the offset is
                    // 0xF600: its upper bits 0x3D give D83D, its lower ten bits 0x200 give DE00.
                    const uint32_t cp = 0x10000 + static_cast<uint32_t>(Pick(0x100000));
                    Hex(out, 0xD800 + ((cp - 0x10000) >> 10), Chance(50));
                    Hex(out, 0xDC00 + ((cp - 0x10000) & 0x3FF), Chance(50));
                    break;
                }
            }
        }
        out += '"';
    }

    // A nonzero first digit is asked for in integer parts, as JSON forbids forms like 012;
    // fractions may start with 0.
    void Digits(std::string& out, int count, bool leadingNonZero) {
        for (int i = 0; i < count; ++i)
            out += static_cast<char>('0' + (i == 0 && leadingNonZero ? 1 + Pick(9) : Pick(10)));
    }

    void Number(std::string& out) {
        if (Chance(30)) out += '-';
        if (Chance(25)) {
            out += '0';
        } else {
            // Up to 30 digits: past every integer type, into doubles.
            Digits(out, 1 + (Chance(10) ? Pick(30) : Pick(6)), true);
        }
        if (Chance(40)) {
            out += '.';
            Digits(out, 1 + Pick(8), false);
        }
        if (Chance(35)) {
            out += Chance(50) ? 'e' : 'E';
            const int sign = Pick(3);
            if (sign == 1) out += '+';
            if (sign == 2) out += '-';
            // Exponents a double holds, leading zeros allowed.
            const int exponent = Pick(250);
            if (Chance(20)) out += '0';
            out += std::to_string(exponent);
        }
    }

    // Runs on from one document to the next, so a late document can be made again only by
    // generating those before it.
    std::mt19937 random;
};

class JsonDifferentialTest : public Veldane::testing::JsonTest {};

TEST_F(JsonDifferentialTest, WrittenBackDocumentsHoldTheValueNlohmannReads) {
    for (uint32_t seed : {1u, 7u, 2024u, 99991u}) {
        DocumentGenerator generator(seed);
        for (int i = 0; i < 150; ++i) {
            const std::string text = generator.Document();
            SCOPED_TRACE("seed " + std::to_string(seed) + " document " + std::to_string(i) + ": " + text);
            // Throws on invalid text, so a slip in the generator shows up here and not as a
            // difference between the parsers.
            const nlohmann::json expected = nlohmann::json::parse(text);
            const JsonParser::Document document = JsonParser::Parse(text);
            ASSERT_TRUE(document.tree);
            // Comparing the tree before anything is written tells a reading error from a writing
            // one.
            EXPECT_EQ(Veldane::testing::TreeToNlohmann(*document.tree), expected);
            const std::string compact = JsonWriter::Write(*document.tree);
            EXPECT_EQ(nlohmann::json::parse(compact), expected) << compact;
            EXPECT_EQ(nlohmann::json::parse(JsonWriter::Write(*document.tree, true)), expected);
            // Our own output reads back to the same text.
            EXPECT_EQ(JsonWriter::Write(*JsonParser::Parse(compact).tree), compact);
        }
    }
    EXPECT_EQ(Errors(), 0);
}

}  // namespace
}  // namespace Veldane::Serialization::Json
