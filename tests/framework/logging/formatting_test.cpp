/*
 * Pins down the text that log messages are made of, from single values up to whole messages.
 * ToText turns one value into culture-independent text, FormatComposite puts such texts into
 * numbered placeholders, and MessageArgs carries a format with its arguments until GetMessage
 * builds the result. Conversion is expected to wait for that last step, which a counting argument
 * type verifies.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "framework/logging/message_args.h"
#include "framework/logging/to_text.h"

namespace {

using Veldane::FormatComposite;
using Veldane::LogArg;
using Veldane::ToText;
using Veldane::FilteredLogger::MessageArgs;

class Named : public engine::Object {
public:
    explicit Named(std::string name) : engine::Object(std::move(name)) {}
};

// An argument type of the tests' own, converted through argument-dependent lookup.
struct Probe {
    // Points to a counter in the test, so a conversion can be counted through the const reference
    // that ToText receives.
    int* conversions;
};
std::string ToText(const Probe& probe) {
    ++*probe.conversions;
    return "probe";
}

TEST(ToTextTest, DoublesUseTheInvariantGeneralForm) {
    struct Case {
        double value;
        const char* text;
    };
    // The switch to an exponent is tested on both sides: 0.0001 stays plain and 0.00001 becomes
    // 1E-05, 123456789012345 stays plain and 1e15 becomes 1E+15. The exponent carries a sign and
    // at least two digits.
    const Case cases[] = {
        {0.0, "0"},
        {1.0, "1"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {1234.5678, "1234.5678"},
        {100.0, "100"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E+15"},
        {1.5e300, "1.5E+300"},
        {-3.25e-7, "-3.25E-07"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const Case& c : cases) EXPECT_EQ(ToText(c.value), c.text) << c.text;
}

TEST(ToTextTest, FloatsRoundTripWithTheirOwnPrecision) {
    // Widened to double first, 0.1f would print the extra digits of 0.10000000149..., so floats
    // need their own shortest form.
    EXPECT_EQ(ToText(0.1f), "0.1");
    EXPECT_EQ(ToText(1.5f), "1.5");
    EXPECT_EQ(ToText(1234567.0f), "1234567");
    EXPECT_EQ(ToText(1e7f), "1E+07");
}

TEST(ToTextTest, OtherBuiltInTypes) {
    const Named named("Mower");
    const engine::Object* none = nullptr;
    const char* nullText = nullptr;
    EXPECT_EQ(ToText(true), "True");
    EXPECT_EQ(ToText(false), "False");
    EXPECT_EQ(ToText(-42), "-42");
    // The largest 64-bit value would come out as -1 if it passed through a signed type.
    EXPECT_EQ(ToText(uint64_t{18446744073709551615u}), "18446744073709551615");
    EXPECT_EQ(ToText(static_cast<short>(7)), "7");
    EXPECT_EQ(ToText('x'), "x");
    EXPECT_EQ(ToText(&named), "Mower");
    // Null pointers to objects and to text, and an empty Ref, all give empty text.
    EXPECT_EQ(ToText(none), "");
    EXPECT_EQ(ToText(nullText), "");
    EXPECT_EQ(ToText(std::string("text")), "text");
    EXPECT_EQ(ToText(std::filesystem::path("a/b.json")), "a/b.json");
    EXPECT_EQ(ToText(engine::Ref<const Named>(&named)), "Mower");
    EXPECT_EQ(ToText(engine::Ref<Named>()), "");
}

TEST(FormatCompositeTest, Placeholders) {
    const int one = 1;
    const std::string two = "two";
    const double three = 3.5;
    const std::array<LogArg, 3> args{one, two, three};
    struct Case {
        const char* format;
        const char* text;
    };
    // Doubled braces give one literal brace, so "{{0}} is {0}" becomes "{0} is 1". A positive
    // width pads on the left and a negative one on the right: "{0,4}" puts three spaces before the
    // 1.
    const Case cases[] = {
        {"{0} {1} {2}", "1 two 3.5"},
        {"{2}{1}{0}{0}", "3.5two11"},
        {"no placeholders", "no placeholders"},
        {"", ""},
        {"{{0}} is {0}", "{0} is 1"},
        {"}}{{", "}{"},
        {"[{0,4}]", "[   1]"},
        {"[{1,-5}]", "[two  ]"},
        {"[{0:D3}]", "[1]"},         // format strings are not applied
        {"{3} stays", "{3} stays"},  // a missing argument is kept as written
        {"{x} {0", "{x} {0"},        // malformed placeholders are kept as written
        {"lone } and { brace", "lone } and { brace"},
        {"{0,9999999}", "{0,9999999}"},  // an absurd width is refused, not allocated
        {"{0 }", "1"},
        {"{99999999999}", "{99999999999}"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatComposite(c.format, args), c.text) << c.format;
}

TEST(MessageArgsTest, FormatsInlineArgumentsOrTheArray) {
    const int a = 1;
    const bool b = true;
    const char* c = "c";
    EXPECT_EQ(MessageArgs("{0}", a).GetMessage(), "1");
    EXPECT_EQ(MessageArgs("{0}{1}", a, b).GetMessage(), "1True");
    EXPECT_EQ(MessageArgs("{0}{1}{2}", a, b, c).GetMessage(), "1Truec");
    // An inline record never reads past its count.
    EXPECT_EQ(MessageArgs("{0}{1}", a).GetMessage(), "1{1}");

    const int d = 4;
    const std::vector<LogArg> many{a, b, c, d};
    MessageArgs array("{3}{2}{1}{0}", many);
    // Four arguments arrive as an array, and argsCount then holds a marker in place of a number.
    EXPECT_EQ(array.argsCount, MessageArgs::kUseParameters);
    EXPECT_EQ(array.GetMessage(), "4cTrue1");
}

TEST(MessageArgsTest, ArgumentsAreConvertedOnlyWhenTheMessageIsBuilt) {
    int conversions = 0;
    const Probe probe{&conversions};
    MessageArgs args("{0}", probe);
    // Building the record must not convert anything yet; a rejected message would otherwise pay
    // for its text.
    EXPECT_EQ(conversions, 0);
    EXPECT_EQ(args.GetMessage(), "probe");
    EXPECT_EQ(conversions, 1);
}

}  // namespace
