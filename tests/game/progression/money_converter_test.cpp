#include "game/progression/money_converter.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

TEST(MoneyConverterTest, ShortFormsDigitsAndPrefixOverTextIntegerAndFloatInputs) {
    enum class Input { Text, Int, Float };
    struct Case {
        Input input;
        std::string text;  // Text input
        long long whole;   // Int input
        float value;       // Float input
        int decimals;
        const char* prefix;
        const char* expected;
    };
    const Case cases[] = {
        // Up to three digits stand as they are, whatever decimals are asked for.
        {Input::Text, "5", 0, 0.f, 2, "", "5"},
        {Input::Text, "999", 0, 0.f, 2, "", "999"},
        // The leading one to three digits, then digits cut (never rounded) after the point.
        {Input::Text, "1000", 0, 0.f, 2, "", "1.00K"},
        {Input::Text, "12345", 0, 0.f, 2, "", "12.34K"},
        {Input::Text, "123456", 0, 0.f, 2, "", "123.45K"},
        {Input::Text, "999999", 0, 0.f, 2, "", "999.99K"},
        {Input::Text, "1234567", 0, 0.f, 2, "", "1.23M"},
        {Input::Text, "1234567890", 0, 0.f, 2, "", "1.23B"},
        {Input::Text, "1234567890123", 0, 0.f, 2, "", "1.23T"},
        {Input::Text, "1234567890123456", 0, 0.f, 2, "", "1.23Q"},
        {Input::Text, "1000000000000000000", 0, 0.f, 2, "", "1.00X"},
        {Input::Text, "123000000000000000000000", 0, 0.f, 2, "", "123.00X"},  // past six groups: still X
        // At most L - 1 - c decimals: the last digit never shows.
        {Input::Text, "1000", 0, 0.f, 3, "", "1.00K"},
        {Input::Text, "1234", 0, 0.f, 0, "", "1K"},
        {Input::Text, "1250", 0, 0.f, 1, "$", "$1.2K"},
        {Input::Text, "12", 0, 0.f, 1, "$", "$12"},
        // The integer form writes the plain digits.
        {Input::Int, "", 0, 0.f, 2, "", "0"},
        {Input::Int, "", 1234567, 0.f, 2, "", "1.23M"},
        {Input::Int, "", INT_MAX, 0.f, 2, "$", "$2.14B"},
        // The float form rounds down first.
        {Input::Float, "", 0, 12.7f, 2, "", "12"},
        {Input::Float, "", 0, 1234.99f, 2, "", "1.23K"},
        {Input::Float, "", 0, 1250.f, 1, "$", "$1.2K"},
        // Single precision shows seven significant digits, the rest as zeros: 1e18f is stored as
        // 999999984306749440, which as exact digits would read 999.99Q.
        {Input::Float, "", 0, 1e18f, 2, "", "1.00X"},
        // 1234567890f is stored as 1234567936; the eighth digit on is written as zero.
        {Input::Float, "", 0, 1234567890.f, 9, "", "1.23456800B"},
        {Input::Float, "", 0, 3.4028235e38f, 2, "", "340.28X"},
        // Rounded half up at the seventh digit (12345665 would keep its 6 rounding half to even).
        {Input::Float, "", 0, 12345665.f, 5, "", "12.34567M"},
        {Input::Float, "", 0, 12345664.f, 5, "", "12.34566M"},
    };
    for (const Case& c : cases) {
        std::string got;
        switch (c.input) {
            case Input::Text:
                got = MoneyConverter::ReturnIdleMoneyString(std::string_view(c.text), c.decimals, c.prefix);
                break;
            case Input::Int:
                got = MoneyConverter::ReturnIdleMoneyString(static_cast<int>(c.whole), c.decimals, c.prefix);
                break;
            case Input::Float:
                got = MoneyConverter::ReturnIdleMoneyString(c.value, c.decimals, c.prefix);
                break;
        }
        EXPECT_EQ(got, c.expected) << "text '" << c.text << "' int " << c.whole << " float " << c.value
                                   << " decimals " << c.decimals;
    }
}

TEST(MoneyConverterTest, DefaultsAreTwoDecimalsAndTheDollarPrefix) {
    EXPECT_EQ(MoneyConverter::ReturnIdleMoneyString(12345.f), "$12.34K");
    EXPECT_EQ(MoneyConverter::ReturnIdleMoneyString(42), "$42");
}

}  // namespace
