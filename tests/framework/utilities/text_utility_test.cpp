// Casing in a culture, right-to-left detection over UTF-8 with UTF-16 positions, and MD5 digests.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/utilities/cryptography_utility.h"
#include "framework/utilities/text_utility.h"
#include "tests/framework/utilities/utilities_test_support.h"

namespace Veldane::Utility {
namespace {

// The current culture is static state of TextUtility, so the constructor sets en-US before each
// test body runs. Calls that name no culture depend on that, and the destructor sets the culture
// again so that en-US does not carry over into tests outside this fixture.
class TextUtilityTest : public testing::UtilitiesTest {
protected:
    TextUtilityTest() { TextUtility::SetCurrentCulture("en-US"); }
    ~TextUtilityTest() override { TextUtility::SetCurrentCulture(""); }
};

TEST_F(TextUtilityTest, SentenceCaseUpperCasesTheStartOfEachPart) {
    struct Case {
        const char* input;
        const char* expected;
    };
    // Surrounding spaces are trimmed and a part's remaining letters are lowered, so "  mIxEd CASE
    // " gives "Mixed case" and a text of spaces alone gives nothing. Separators are kept even when
    // the part between them is empty: "a..b" becomes "A..B". The first letter may take several
    // bytes, as in "ärger".
    const Case cases[] = {
        {"hELLO. wORLD.", "Hello. World."},
        {"", ""},
        {"   ", ""},
        {"  mIxEd CASE  ", "Mixed case"},
        {"one. two", "One. Two"},
        {"a..b", "A..B"},
        {"end..", "End.."},
        {"ärger. öL.", "Ärger. Öl."},
        {".x", ".X"},
    };
    for (const Case& c : cases) EXPECT_EQ(TextUtility::ToSentenceCase(c.input), c.expected) << c.input;
    // The separator is a parameter: with '!' a new part starts after each '!' and the space behind
    // it is kept.
    EXPECT_EQ(TextUtility::ToSentenceCase("hi! THERE!", U'!'), "Hi! There!");
    EXPECT_EQ(TextUtility::ToCase("hELLO. wORLD.", TextCaseFormat::SentenceCase), "Hello. World.");
}

TEST_F(TextUtilityTest, CasingFollowsTheCulture) {
    EXPECT_EQ(TextUtility::ToCase("istanbul", TextCaseFormat::UpperCase, "tr-TR"), "İSTANBUL");
    EXPECT_EQ(TextUtility::ToCase("istanbul", TextCaseFormat::UpperCase, "en-US"), "ISTANBUL");
    EXPECT_EQ(TextUtility::ToCase("TITLE", TextCaseFormat::LowerCase, "tr-TR"), "tıtle");
    EXPECT_EQ(TextUtility::ToCase("istanbul", TextCaseFormat::UpperCase), "ISTANBUL");  // the current culture
    // The separator comes before the culture in the argument list, so it has to be spelled out
    // here even though it is the usual full stop.
    EXPECT_EQ(TextUtility::ToSentenceCase("istanbul", U'.', "tr-TR"), "İstanbul");
    EXPECT_EQ(TextUtility::ToCase("MiXeD", TextCaseFormat::Raw), "MiXeD");
    EXPECT_EQ(TextUtility::ToTitleCase("hELLO wORLD", "en-US"), "Hello World");
    EXPECT_EQ(TextUtility::ToCase("the GREAT gatsby", TextCaseFormat::TitleCase), "The Great Gatsby");
    EXPECT_EQ(TextUtility::GetNonWrappedVisualStringFromBdiString("abc", true, TextCaseFormat::UpperCase),
              "ABC");
}

TEST_F(TextUtilityTest, AnUnknownCaseFormatIsAnArgumentError) {
    // The cast produces a value that ToCase() does not support. At first the error is only logged
    // and the input comes back unchanged; after ThrowErrors() the same call throws instead.
    const auto bogus = static_cast<TextCaseFormat>(9);
    EXPECT_EQ(TextUtility::ToCase("keep", bogus), "keep");
    EXPECT_TRUE(log.Contains("Exception has not been thrown! Unsupported TextCaseFormat"));
    ThrowErrors();
    EXPECT_THROW(TextUtility::ToCase("keep", bogus), ArgumentException);
}

TEST_F(TextUtilityTest, RightToLeftLettersAreFoundAnywhereInTheText) {
    struct Case {
        const char* text;
        bool rightToLeft;
    };
    const Case cases[] = {
        {"שלום", true},         // Hebrew
        {"abc 123 א", true},    // one Hebrew letter among Latin
        {"مرحبا", true},        // Arabic (AL)
        {"\u200F", true},       // the right-to-left mark
        {"ܐ", true},            // Syriac (AL)
        {"\U00010B40", true},   // Inscriptional Parthian, beyond U+FFFF
        {"Hello 123", false},   // Latin with digits
        {"١٢٣", false},         // Arabic-Indic digits are AN, not AL
        {"\U0001E900", false},  // Adlam is R, but outside the table's span
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextUtility::IsAnyCharacterRightToLeft(c.text), c.rightToLeft) << c.text;
    EXPECT_EQ(Errors(), 0);
}

TEST_F(TextUtilityTest, PositionsCountUtf16UnitsWithASurrogatePairAsOneCodePoint) {
    // In UTF-16 units 'a' is at 0, the emoji fills 1 and 2, and alef is at 3, which makes the
    // length 4. Byte offsets would differ, since the emoji takes four bytes in UTF-8 and alef two.
    const std::string text = "a\U0001F600\u05D0";  // 'a', an emoji (two units), alef
    EXPECT_FALSE(TextUtility::IsCharacterRAndAlCat(text, 0));
    // Position 1 is the first half of the pair and stands for the whole emoji, so it is a valid
    // position and logs nothing.
    EXPECT_FALSE(TextUtility::IsCharacterRAndAlCat(text, 1));
    EXPECT_TRUE(TextUtility::IsCharacterRAndAlCat(text, 3));
    EXPECT_EQ(Errors(), 0);
    EXPECT_FALSE(TextUtility::IsCharacterRAndAlCat(text, 2));  // inside the pair
    EXPECT_FALSE(TextUtility::IsCharacterRAndAlCat(text, 4));  // past the end
    // Positions 2 and 4 logged one error each, while the three valid positions before them logged
    // none.
    EXPECT_EQ(Errors(), 2);
    ThrowErrors();
    EXPECT_THROW(TextUtility::IsCharacterRAndAlCat(text, 2), ArgumentOutOfRangeException);
}

TEST_F(TextUtilityTest, MalformedTextIsReportedWithItsDump) {
    // 0xC3 opens a two-byte sequence, but '(' cannot continue it. The dump therefore shows FFFD
    // for the broken byte and 0028 for the '(' that is still read on its own.
    const std::string bad = "\xC3(";
    EXPECT_FALSE(TextUtility::IsAnyCharacterRightToLeft(bad));
    EXPECT_TRUE(log.ContainsSubstring("Exception in Right-To-Left text validation.\nOriginal string:\n" +
                                      bad + "\nHex string dump:\nFFFD 0028\nInner exception:\n"));
    ThrowErrors();
    EXPECT_THROW(TextUtility::IsAnyCharacterRightToLeft("ok \xFF"), InvalidOperationException);
    // The scan stops at the first right-to-left letter, so the bad byte behind it is never reached
    // and nothing is thrown even though errors now throw.
    EXPECT_TRUE(TextUtility::IsAnyCharacterRightToLeft("א \xFF"));  // found before the bad byte
}

TEST(CryptographyUtilityTest, Md5IsLowerCaseHexOfTheUtf8Bytes) {
    EXPECT_EQ(CryptographyUtility::MD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(CryptographyUtility::MD5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(CryptographyUtility::MD5("é"), "66ddcd97cfdeabb2f6fb8a999b4bc76f");
    // The overload for raw bytes must agree with the one for text, because both hash the same
    // three bytes.
    const std::vector<uint8_t> bytes{'a', 'b', 'c'};
    EXPECT_EQ(CryptographyUtility::MD5(bytes), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
}  // namespace Veldane::Utility
