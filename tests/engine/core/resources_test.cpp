// Built-in text resources, the seedable random generator, shared data assets and the
// localization tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/application.h"
#include "engine/core/data_assets.h"
#include "engine/core/localization.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "tests/engine/core/core_test_support.h"

namespace engine {
namespace {

// Root of the test content, set by the build. Resource names are looked up in its resources
// folder.
const std::filesystem::path kData = CORE_TEST_DATA;

// Reads in binary mode so that no platform translates line ends; the result is compared byte for
// byte with what LoadText gives.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Points the process-wide content path at the test data and keeps logged errors off stderr. The
// destructor undoes both, so a later test does not inherit them.
class ResourcesTest : public ::testing::Test {
protected:
    ResourcesTest() {
        Debug::SetEchoToStderr(false);
        Application::SetContentPath(kData);
    }
    ~ResourcesTest() override {
        Application::SetContentPath({});
        Debug::SetEchoToStderr(true);
    }
    LogCapture log;
};

TEST_F(ResourcesTest, LoadTextGivesTheExactBytesTryingTheKnownExtensions) {
    auto config = Resources::LoadText("Core/config");
    ASSERT_TRUE(config.has_value());
    // The name has no extension, and the lookup finds config.json by trying those it knows. Giving
    // the extension outright must lead to the same text.
    EXPECT_EQ(*config, ReadFile(kData / "resources/Core/config.json"));
    EXPECT_EQ(config->back(), '\n');
    EXPECT_EQ(Resources::LoadText("Core/config.json"), config);
    EXPECT_EQ(Resources::LoadText("notes"), "plain text, no newline");
    EXPECT_TRUE(Resources::Exists("notes"));
    EXPECT_FALSE(Resources::Exists("Core"));  // a directory is not a resource
    EXPECT_EQ(log.Count(LogType::Error), 0);
}

// Runs the same three checks once for each path in the list below, as separate tests.
class RefusedPathTest : public ResourcesTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(RefusedPathTest, IsLoggedAndGivesNothing) {
    const std::string& path = GetParam();
    EXPECT_FALSE(Resources::LoadText(path).has_value());
    EXPECT_FALSE(Resources::Exists(path));
    // The message must carry the path exactly as it was given, including an embedded zero byte.
    EXPECT_TRUE(log.Contains("Resource not found: " + path));
}

// Some of these would lead to a real file: "Core/../notes" and the absolute path both name
// notes.txt, yet they are refused for their form. The last path needs its length of 10, because a
// plain C string would end at the zero byte and become "notes", which exists.
INSTANTIATE_TEST_SUITE_P(Paths, RefusedPathTest,
                         ::testing::Values("../secret", "../secret.txt", "Core/../../secret", "Core/../notes",
                                           "..", (kData / "resources/notes.txt").string(), "/etc/hostname",
                                           "Core\\config", "", "Core/missing",
                                           std::string("notes\0.txt", 10)));

TEST(RandomTest, SameSeedRepeatsTheSequence) {
    // Mixes the three kinds of draw, 150 values in all, so the seed has to fix the whole sequence
    // across them. A double holds each int and float exactly, which makes the comparison below
    // exact.
    auto draw = [] {
        std::vector<double> out;
        for (int i = 0; i < 50; ++i) {
            out.push_back(Random::Value());
            out.push_back(Random::Range(-10, 10));
            out.push_back(Random::Range(2.f, 3.f));
        }
        return out;
    };
    Random::InitState(1234);
    auto first = draw();
    Random::InitState(1234);
    EXPECT_EQ(draw(), first);
    Random::InitState(1235);
    EXPECT_NE(draw(), first);
}

TEST(RandomTest, ValueStaysInTheUnitRange) {
    Random::InitState(7);
    // They start at the opposite ends, so the first draw replaces both.
    float lo = 1.f, hi = 0.f;
    for (int i = 0; i < 100000; ++i) {
        float v = Random::Value();
        ASSERT_GE(v, 0.f);
        ASSERT_LE(v, 1.f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // An even spread puts about 100 of the 100000 draws below 0.001 and as many above 0.999. The
    // fixed seed makes the outcome the same on each run.
    EXPECT_LT(lo, 0.001f);
    EXPECT_GT(hi, 0.999f);
}

// A half-open range and the full set of values it may give.
struct IntRangeCase {
    int min, max;
    std::set<int> expected;
};

class IntRangeTest : public ::testing::TestWithParam<IntRangeCase> {};

TEST_P(IntRangeTest, MaxIsExclusive) {
    const auto& c = GetParam();
    Random::InitState(99);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) seen.insert(Random::Range(c.min, c.max));
    // Equal sets prove two things: nothing outside the range was drawn, and each value inside it
    // turned up. 2000 draws for at most six values leave practically no chance of missing one.
    EXPECT_EQ(seen, c.expected);
}

// The last two ranges are empty and reversed. Both give min, so 5 to 3 yields 5 and nothing fails.
INSTANTIATE_TEST_SUITE_P(Ranges, IntRangeTest,
                         ::testing::Values(IntRangeCase{0, 6, {0, 1, 2, 3, 4, 5}},
                                           IntRangeCase{-3, 0, {-3, -2, -1}}, IntRangeCase{5, 6, {5}},
                                           IntRangeCase{5, 5, {5}}, IntRangeCase{5, 3, {5}}));

TEST(RandomTest, ExtremeIntRangeStaysInside) {
    Random::InitState(3);
    for (int i = 0; i < 1000; ++i) {
        // The distance between these bounds is 4294967295, more than an int can hold, so a width
        // computed in int would overflow. The lower bound needs no check, since no int lies below
        // it.
        int v = Random::Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        ASSERT_LT(v, std::numeric_limits<int>::max());
    }
}

// The small tolerances allow for float rounding: a vector scaled to length 1 may measure slightly
// more or less.
TEST(RandomTest, GeometricDraws) {
    Random::InitState(11);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_LE(glm::length(Random::InsideUnitSphere()), 1.f + 1e-6f);
        ASSERT_LE(glm::length(Random::InsideUnitCircle()), 1.f + 1e-6f);
        ASSERT_NEAR(glm::length(Random::OnUnitSphere()), 1.f, 1e-5f);
        ASSERT_NEAR(glm::length(Random::RotationUniform()), 1.f, 1e-5f);
        float f = Random::Range(-2.f, 5.f);
        ASSERT_GE(f, -2.f);
        ASSERT_LE(f, 5.f);
    }
}

// Two unrelated types with different default levels, so that one asset name can be asked for under
// both.
struct Upgrade {
    int level = 1;
};
struct PowerUp {
    int level = 9;
};

// Registrations are static and would outlast the test, so they are cleared before the base class
// restores the content path.
class DataAssetsTest : public ResourcesTest {
protected:
    ~DataAssetsTest() override { DataAssets::Clear(); }
};

TEST_F(DataAssetsTest, OneSharedRecordPerName) {
    int loads = 0;
    DataAssets::Register<Upgrade>("speed", [&] {
        ++loads;
        return std::make_shared<Upgrade>();
    });
    // The loader has run once after both calls, and the two pointers are the same object, not
    // equal copies.
    auto a = DataAssets::Get<Upgrade>("speed");
    auto b = DataAssets::Get<Upgrade>("speed");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(loads, 1);
    // The record can be changed through any of its pointers, and the next Get sees the change.
    // Code that needs a private value has to copy it.
    a->level = 4;
    EXPECT_EQ(DataAssets::Get<Upgrade>("speed")->level, 4);

    // The same name under another type is another asset.
    EXPECT_EQ(DataAssets::Get<PowerUp>("speed"), nullptr);
    EXPECT_TRUE(log.Contains("Unknown data asset: speed"));

    // Registering again replaces the record.
    DataAssets::Register<Upgrade>("speed", [] { return std::make_shared<Upgrade>(); });
    // Level 1 instead of the 4 set above shows that the new loader's record is served, not the
    // cached one. Pointers taken earlier still hold the old record.
    EXPECT_EQ(DataAssets::Get<Upgrade>("speed")->level, 1);
}

TEST_F(DataAssetsTest, UnknownOrUnloadableNamesAreLogged) {
    EXPECT_EQ(DataAssets::Get<Upgrade>("nothing"), nullptr);
    EXPECT_TRUE(log.Contains("Unknown data asset: nothing"));
    // A loader that returns null counts as known but failed, so it gets a message of its own and
    // Get returns null.
    DataAssets::Register<Upgrade>("broken", [] { return std::shared_ptr<Upgrade>(); });
    EXPECT_EQ(DataAssets::Get<Upgrade>("broken"), nullptr);
    EXPECT_TRUE(log.Contains("Data asset could not be loaded: broken"));
}

// The language and content path live outside the runtime, so the destructor resets them by hand.
class LocalizationTest : public testing::RuntimeTest {
protected:
    LocalizationTest() { Application::SetContentPath(kData); }
    ~LocalizationTest() override {
        Application::SetSystemLanguage("English");
        Application::SetContentPath({});
    }
    // The system language is set first because the load picks its locale from it, and the frame is
    // needed because the operation completes only when one runs. A failed ASSERT here leaves this
    // helper, not the calling test.
    void Initialize(const std::string& language) {
        Application::SetSystemLanguage(language);
        auto op = LocalizationSettings::InitializationOperation();
        Step();
        ASSERT_TRUE(op->IsDone());
    }
};

TEST_F(LocalizationTest, InitializationIsDoneAfterAFrame) {
    Application::SetSystemLanguage("French");
    auto op = LocalizationSettings::InitializationOperation();
    // Asking again while the load is pending joins the same operation and does not start a second
    // one.
    EXPECT_EQ(LocalizationSettings::InitializationOperation(), op);
    EXPECT_FALSE(op->IsDone());
    EXPECT_FALSE(LocalizationSettings::IsInitialized());
    Step();
    EXPECT_TRUE(op->IsDone());
    EXPECT_FALSE(op->Failed());
    EXPECT_TRUE(LocalizationSettings::IsInitialized());
    EXPECT_EQ(LocalizationSettings::SelectedLocale(), "fr");
}

// The localization state is the runtime's: the next one starts its own load and completes it.
TEST_F(LocalizationTest, InitializationAskedForJustBeforeAShutdownStartsAFreshInTheNextRuntime) {
    auto op = LocalizationSettings::InitializationOperation();
    // Reset comes first because make_unique builds its object before the assignment destroys the
    // old one, and the two runtimes would otherwise overlap.
    runtime.reset();  // drops the queued load
    runtime = std::make_unique<Runtime>();
    EXPECT_FALSE(LocalizationSettings::IsInitialized());
    auto next = LocalizationSettings::InitializationOperation();
    EXPECT_NE(next, op);
    Step();
    EXPECT_TRUE(next->IsDone());
    EXPECT_TRUE(LocalizationSettings::IsInitialized());
}

TEST_F(LocalizationTest, TextFallsBackToEnglishThenToTheKey) {
    Initialize("French");
    // The lookups go down the chain: French has "play", only English has the second key, and
    // nobody has the third, so the key itself is shown. An unknown table also ends at the key.
    EXPECT_EQ(LocalizationSettings::GetLocalizedString("ui", "play"), "Jouer");
    EXPECT_EQ(LocalizationSettings::GetLocalizedString("ui", "only_en"), "English only");
    EXPECT_EQ(LocalizationSettings::GetLocalizedString("ui", "missing_key"), "missing_key");
    EXPECT_EQ(LocalizationSettings::GetLocalizedString("no_table", "play"), "play");
}

TEST_F(LocalizationTest, MalformedTablesAreLoggedAndTheirGoodPartsKept) {
    Initialize("German");
    // A table that is not an object is dropped whole, while in "odd" only the bad English part is
    // lost and the German one still serves "play".
    EXPECT_TRUE(log.Contains("Localization table broken is not a JSON object; skipped"));
    EXPECT_TRUE(log.Contains("Localization table odd: locale en is not an object"));
    EXPECT_EQ(LocalizationSettings::SelectedLocale(), "de");
    EXPECT_EQ(LocalizationSettings::GetLocalizedString("odd", "play"), "Spielen");
    EXPECT_EQ(LocalizationSettings::GetLocalizedString("odd", "count"), "count");  // not a text
}

TEST_F(LocalizationTest, UnknownOrMissingLanguageSelectsEnglish) {
    EXPECT_EQ(LocalizationSettings::CodeForLanguage("Klingon"), "en");
    // Here the name does map to a code, and the fallback to English happens because no table
    // offers that locale.
    Initialize("Japanese");  // known language, no table for it
    EXPECT_EQ(LocalizationSettings::SelectedLocale(), "en");
    EXPECT_EQ(LocalizationSettings::GetLocalizedString("ui", "play"), "Play");
}

TEST_F(LocalizationTest, LocalizedStringFollowsTheSelectedLocale) {
    Initialize("English");
    LocalizedString label("ui", "play");
    std::vector<std::string> texts;
    auto sub = label.StringChanged.Subscribe([&](const std::string& t) { texts.push_back(t); });
    // Subscribing does not deliver the current text: "Play" is read here by hand, and the list
    // below starts with the first change.
    EXPECT_EQ(label.GetLocalizedString(), "Play");
    LocalizationSettings::SetSelectedLocale("fr");
    LocalizationSettings::SetSelectedLocale("fr");  // no change, no event
    LocalizationSettings::SetSelectedLocale("en");
    EXPECT_EQ(texts, (std::vector<std::string>{"Jouer", "Play"}));
}

}  // namespace
}  // namespace engine

namespace {

// Locale texts may carry a region and an encoding: "fr_FR.UTF-8" is matched by its language part.
// An unknown or empty text gives English.
TEST(LocalizationLanguages, LocaleTextsMapToLanguageNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"fr_FR.UTF-8", "French"}, {"de", "German"},     {"EN_us", "English"},
        {"he_IL", "Hebrew"},       {"xx_YY", "English"}, {"", "English"},
    };
    for (auto& [locale, language] : cases)
        EXPECT_EQ(engine::LocalizationSettings::LanguageForCode(locale), language) << locale;
    EXPECT_EQ(engine::LocalizationSettings::CodeForLanguage("French"), "fr");
    EXPECT_EQ(engine::LocalizationSettings::CodeForLanguage("Klingon"), "en");
}

}  // namespace

// The one check every content lookup (resources, sprites, sounds) makes on a name it was given.
TEST(ContentNameTest, OnlyRelativeNamesThatStayInsideTheFolderPass) {
    // "a/../../b" starts inside but climbs out, and a backslash is refused because Windows reads
    // it as a separator. The last name states its length of 3 so that the zero byte stays part of
    // it.
    const std::pair<std::string_view, bool> cases[] = {
        {"Core/config", true}, {"Coin", true},         {"a/b/c.png", true},
        {"", false},           {"/etc/passwd", false}, {"../secret", false},
        {"a/../../b", false},  {"a\\b", false},        {std::string_view("a\0b", 3), false},
    };
    for (const auto& [name, ok] : cases) EXPECT_EQ(engine::Resources::IsContentName(name), ok) << name;
}
