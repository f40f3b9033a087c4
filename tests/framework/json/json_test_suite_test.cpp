// The JSONTestSuite conformance cases, read from the shared test data at test time. Accepted
// cases read to the value nlohmann-json reads; rejected cases raise, or take the lenient path for
// unquoted tokens (kept as text, error logged); the cases either way may do either. Whatever is
// read is written back as JSON nlohmann-json accepts. Each text sits in an exactly sized buffer,
// so reading past its end is a sanitizer report.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/json/invalid_json_format_exception.h"
#include "framework/json/json_parser.h"
#include "framework/json/json_writer.h"
#include "tests/framework/json/json_test_support.h"

namespace Veldane::Serialization::Json {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUnquotedSuffix =
    " is not a proper unescaped value in JSON. This will throw exceptions in future updates";

struct Case {
    std::string name;
    std::unique_ptr<char[]> bytes;
    size_t size = 0;
    std::string_view Text() const { return {bytes.get(), size}; }
};

std::vector<Case> CasesStartingWith(char prefix) {
    std::vector<Case> out;
    const fs::path dir(MOWER_JSON_TEST_SUITE_DIR);
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return out;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() < 2 || name[0] != prefix || name[1] != '_' || entry.path().extension() != ".json")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Case c;
        c.name = name;
        c.size = content.size();
        c.bytes = std::make_unique<char[]>(std::max<size_t>(c.size, 1));
        std::copy(content.begin(), content.end(), c.bytes.get());
        out.push_back(std::move(c));
    }
    std::sort(out.begin(), out.end(), [](const Case& a, const Case& b) { return a.name < b.name; });
    return out;
}

std::string WrittenBack(const JsonParser::Document& document) {
    if (document.tree) return JsonWriter::Write(*document.tree);
    std::string out;
    if (document.value) JsonWriter::WriteLeaf(*document.value, out);
    return out;
}

class JsonTestSuite : public Veldane::testing::JsonTest {
protected:
    std::vector<Case> Load(char prefix) {
        std::vector<Case> cases = CasesStartingWith(prefix);
        if (cases.empty()) ADD_FAILURE() << "no cases found";
        return cases;
    }

    bool LoggedOnlyUnquotedTokens() const {
        const auto errors = ErrorTexts();
        return !errors.empty() && std::all_of(errors.begin(), errors.end(), [](const std::string& e) {
            return e.rfind("The value ", 0) == 0 && e.ends_with(kUnquotedSuffix);
        });
    }

    void SetUp() override {
        if (!fs::is_directory(MOWER_JSON_TEST_SUITE_DIR))
            GTEST_SKIP() << "JSONTestSuite not found at " << MOWER_JSON_TEST_SUITE_DIR;
    }
};

TEST_F(JsonTestSuite, AcceptedCasesReadToTheValueNlohmannReads) {
    for (const Case& c : Load('y')) {
        SCOPED_TRACE(c.name);
        log.Clear();
        const nlohmann::json expected = nlohmann::json::parse(c.Text());
        JsonParser::Document document;
        ASSERT_NO_THROW(document = JsonParser::Parse(c.Text()));
        EXPECT_EQ(Veldane::testing::DocumentToNlohmann(document), expected);
        EXPECT_EQ(nlohmann::json::parse(WrittenBack(document)), expected);
        EXPECT_EQ(Errors(), 0);
    }
}

TEST_F(JsonTestSuite, RejectedCasesRaiseOrKeepUnquotedTokensAsLoggedText) {
    for (const Case& c : Load('n')) {
        SCOPED_TRACE(c.name);
        log.Clear();
        try {
            const JsonParser::Document document = JsonParser::Parse(c.Text());
            if (c.size == 0) {
                // Empty text is the documented empty result, not an error.
                EXPECT_FALSE(document.tree || document.value);
                continue;
            }
            EXPECT_TRUE(LoggedOnlyUnquotedTokens()) << "accepted without the unquoted-token error";
            EXPECT_TRUE(nlohmann::json::accept(WrittenBack(document)));
        } catch (const InvalidJsonFormatException&) {
        }
    }
}

TEST_F(JsonTestSuite, UndecidedCasesNeverFailBadly) {
    for (const Case& c : Load('i')) {
        SCOPED_TRACE(c.name);
        try {
            const JsonParser::Document document = JsonParser::Parse(c.Text());
            // Numbers are written as read; nlohmann-json refuses the ones a double cannot hold.
            const std::string written = WrittenBack(document);
            try {
                const nlohmann::json parsed = nlohmann::json::parse(written);
                EXPECT_FALSE(parsed.is_discarded());
            } catch (const nlohmann::json::out_of_range&) {
            } catch (const nlohmann::json::exception& e) {
                ADD_FAILURE() << e.what() << " in " << written.substr(0, 200);
            }
        } catch (const InvalidJsonFormatException&) {
        }
    }
}

}  // namespace
}  // namespace Veldane::Serialization::Json
