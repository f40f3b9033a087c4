// Outside text read and logged safely: the one JSON reader refuses texts nested too deep, the log
// helper cuts and escapes what a line quotes, and the log file rotates before it grows unbounded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/debug.h"
#include "engine/core/json_reader.h"
#include "engine/core/log_text.h"
#include "tests/support/temp_dir.h"

namespace engine {
namespace {

TEST(JsonReaderTest, ParsesJsonAndRefusesBrokenOrTooDeepTextsWithAReason) {
    struct Case {
        std::string name;
        std::string text;
        bool parsed;
        std::string error;  // a part of the reason
    };
    // Gives depth opening characters followed by as many closing ones, so nested(2, '[', ']') is
    // [[]]. The 256 and 257 cases sit on either side of the limit.
    const auto nested = [](int depth, char open, char close) {
        return std::string(static_cast<std::size_t>(depth), open) +
               std::string(static_cast<std::size_t>(depth), close);
    };
    // Wraps the number 1 in 300 objects. That passes the limit of 256, so the case shows that
    // objects count towards the depth just as arrays do.
    std::string deepObjects;
    for (int i = 0; i < 300; ++i) deepObjects += "{\"a\":";
    deepObjects += "1" + std::string(300, '}');
    const Case cases[] = {
        {"object", R"({"a":[1,{"b":"c"}]})", true, ""},
        {"256 levels", nested(256, '[', ']'), true, ""},
        {"257 levels", nested(257, '[', ']'), false, "nested deeper than 256 levels"},
        {"200000 levels", nested(200000, '[', ']'), false, "nested deeper than 256 levels"},
        {"deep objects", deepObjects, false, "nested deeper than 256 levels"},
        {"brackets in strings do not count", "[\"" + std::string(1000, '[') + "\\\"\"]", true, ""},
        {"truncated", R"({"a":)", false, "parse error"},
        {"garbage", "\x01\x02", false, "parse error"},
        {"empty", "", false, "parse error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const nlohmann::json value = JsonReader::Parse(c.text, &error);
        // A refused text comes back as the library's discarded value, not as an exception, so a
        // caller has to test is_discarded() before using the result.
        EXPECT_EQ(!value.is_discarded(), c.parsed) << error;
        if (!c.parsed) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
        // The reason has to stay short even for the text of 400000 brackets: at most a cut
        // quotation plus 40 characters of wording.
        EXPECT_LE(error.size(), LogText::kMaxChars + 40);
    }
}

TEST(LogTextTest, QuotesCutAtAThousandCharactersWithTheLengthAndEscapeControlCharacters) {
    struct Case {
        std::string text;
        std::string quoted;
    };
    const std::string thousand(1000, 'x');
    // 999 ASCII bytes then a two-byte character that straddles the cut: it is left out whole.
    const std::string straddling = std::string(999, 'y') + "\xC3\xA9" + "zz";
    // The limit counts input bytes: exactly 1000 pass unmarked, while 1004 keep the first 1000 and
    // gain dots and the full length. The straddling text is 999 + 2 + 2 = 1003 bytes; a cut at
    // 1000 would leave half of its two-byte character, so 999 remain.
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"a\nb\r\tc", "\"a\\nb\\r\\tc\""},
        {"\x1B[31mred\x7F", "\"\\x1B[31mred\\x7F\""},
        {"say \"hi\" \\ bye", "\"say \\\"hi\\\" \\\\ bye\""},
        {thousand, "\"" + thousand + "\""},
        {thousand + "more", "\"" + thousand + "...\" (1004 bytes)"},
        {std::string(10'000'000, 'v'), "\"" + std::string(1000, 'v') + "...\" (10000000 bytes)"},
        {straddling, "\"" + std::string(999, 'y') + "...\" (1003 bytes)"},
        {"caf\xC3\xA9", "\"caf\xC3\xA9\""},
    };
    for (const Case& c : cases) EXPECT_EQ(LogText::Quote(c.text), c.quoted) << c.text.substr(0, 40);
    // Cut escapes and shortens by the same rules as Quote but adds no surrounding quotes.
    EXPECT_EQ(LogText::Cut("line\none"), "line\\none");
    EXPECT_EQ(LogText::Cut(thousand + "!"), thousand + "... (1001 bytes)");
}

TEST(LogFileTest, RotatesAtTenMebibytesKeepingOneOldFile) {
    testing::TempDir dir;
    const auto file = dir.path() / "engine.log";
    const auto old = dir.path() / "engine.log.1";
    Debug::SetEchoToStderr(false);
    Debug::SetLogFile(file);
    const std::string line(1024, 'l');
    // Each line costs 1024 bytes of text, 7 of prefix and a newline, 1032 in all. 10 MiB is
    // 10485760 bytes, so 10160 whole lines fit and take 10485120, with 640 to spare.
    const std::uintmax_t perLine = line.size() + std::string("[info] \n").size();
    const std::uintmax_t linesPerFile = Debug::kMaxLogFileBytes / perLine;
    for (std::uintmax_t i = 0; i < linesPerFile; ++i) Debug::Log(line);
    EXPECT_FALSE(std::filesystem::exists(old));
    EXPECT_EQ(std::filesystem::file_size(file), linesPerFile * perLine);
    Debug::Log(line);  // would pass 10 MiB
    ASSERT_TRUE(std::filesystem::exists(old));
    // The full file moves aside whole, and the line that did not fit becomes the first of the new
    // one.
    EXPECT_EQ(std::filesystem::file_size(old), linesPerFile * perLine);
    EXPECT_EQ(std::filesystem::file_size(file), perLine);

    // Twice more: still one old file, now the previous current one.
    for (int round = 0; round < 2; ++round)
        for (std::uintmax_t i = 0; i < linesPerFile + 1; ++i) Debug::Log(line);
    // Each round wrote 10161 lines, one more than a file holds, so each brought another rotation
    // that had to replace the old file.
    EXPECT_LE(std::filesystem::file_size(file), Debug::kMaxLogFileBytes);
    EXPECT_LE(std::filesystem::file_size(old), Debug::kMaxLogFileBytes);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 2);

    // A file already full when a run starts is rotated at once.
    Debug::SetLogFile({});
    { std::ofstream(file, std::ios::trunc) << std::string(Debug::kMaxLogFileBytes, 'f'); }
    // The braces above have closed the stream, so its bytes are in the file before the log opens
    // it. The log must count them although it did not write them, or the 13 bytes of the next line
    // would not cause a rotation.
    Debug::SetLogFile(file);
    Debug::Log("fresh");
    EXPECT_EQ(std::filesystem::file_size(old), Debug::kMaxLogFileBytes);
    EXPECT_EQ(std::filesystem::file_size(file), std::string("[info] fresh\n").size());
    // These settings are shared by the whole process, so they go back before the next test, and
    // the file is let go before dir is destroyed.
    Debug::SetLogFile({});
    Debug::SetEchoToStderr(true);
}

}  // namespace
}  // namespace engine
