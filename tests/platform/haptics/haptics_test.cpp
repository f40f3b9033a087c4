/*
 * Checks haptics from three sides: turning presets into text and back, reading settings from JSON,
 * and loading and playing clips through the static Haptics calls. A clip has to be loaded before
 * it can be played by name, and a load or play request is recorded even when it is refused, so the
 * tests compare return values, log lines and recorded calls. Clip files are tested with a fixture
 * of their own, which points the engine's content path at a temporary directory.
 */
#include "platform/haptics/haptics.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/core/runtime.h"
#include "tests/support/temp_dir.h"

namespace platform::haptics {
namespace {

// Valid pattern data shared by the tests, so that when a clip carrying it is refused, the cause is
// its name or the settings.
const HapticClip kSoft{"soft", R"({"version": 1, "signals": {}})"};

class HapticsTest : public ::testing::Test {
protected:
    engine::Runtime runtime;  // the device's haptics state is the runtime's
    // Built after the runtime and destroyed before it, so it listens only while the runtime is up.
    engine::LogCapture log;
};

TEST(HapticPresetTest, NamesRoundTripAndOnlyExactNamesParse) {
    // The values 0 to 8 are cast directly, so each needs a name of its own: if two presets shared
    // one, parsing could return only one of them and the other would fail here.
    for (int i = 0; i <= 8; ++i) {
        const auto preset = static_cast<HapticPreset>(i);
        EXPECT_EQ(ParseHapticPreset(HapticPresetName(preset)), preset);
    }
    EXPECT_EQ(HapticPresetName(HapticPreset::SoftImpact), "SoftImpact");
    // Parsing neither folds case nor trims, and an unknown word gives no preset instead of a
    // default one.
    for (const char* bad : {"softimpact", "SoftImpact ", "", "None"})
        EXPECT_FALSE(ParseHapticPreset(bad)) << bad;
}

TEST(HapticsSettingsTest, ReadsItsSectionAndKeepsDefaultsOnBadValues) {
    struct Case {
        const char* json;
        bool supported;
        std::set<std::string> failing;
        int errors;
    };
    // A null or empty section is normal and logs nothing, while a wrong type costs one error and
    // leaves the default. One bad element discards its whole list: ["a", 3] gives an empty set,
    // not {"a"}.
    const Case cases[] = {
        {"null", true, {}, 0},
        {"{}", true, {}, 0},
        {R"({"supported": false, "failingClips": ["a", "b"]})", false, {"a", "b"}, 0},
        {R"({"supported": "no"})", true, {}, 1},
        {R"({"failingClips": "a"})", true, {}, 1},
        {R"({"failingClips": ["a", 3]})", true, {}, 1},
        {"[1, 2]", true, {}, 1},
    };
    for (const Case& c : cases) {
        // A new capture for each case makes the error count start at zero.
        engine::LogCapture capture;
        const auto settings = HapticsSettings::FromJson(nlohmann::json::parse(c.json));
        EXPECT_EQ(settings.supported, c.supported) << c.json;
        EXPECT_EQ(settings.failingClips, c.failing) << c.json;
        EXPECT_EQ(capture.Count(engine::LogType::Error), c.errors) << c.json;
    }
}

TEST_F(HapticsTest, PlaysALoadedClipAndLogsThePreset) {
    ASSERT_TRUE(Haptics::Load(kSoft));
    EXPECT_TRUE(Haptics::IsLoaded("soft"));
    EXPECT_TRUE(Haptics::Play("soft", HapticPreset::SoftImpact));
    EXPECT_TRUE(log.Contains("Haptics: playing SoftImpact (clip soft)"));
    EXPECT_TRUE(Haptics::PlayPreset(HapticPreset::MediumImpact));
    EXPECT_TRUE(log.Contains("Haptics: playing MediumImpact"));

    // Records keep the order of the calls. IsLoaded is only a query and leaves none, so the four
    // calls above give three entries.
    const auto calls = Haptics::Calls().Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].method, "Load");
    EXPECT_EQ(calls[0].args.at(0).AsString(), "soft");
    EXPECT_EQ(calls[1].method, "Play");
    EXPECT_EQ(calls[1].args.at(0).AsString(), "soft");
    EXPECT_EQ(calls[1].args.at(1).AsString(), "SoftImpact");
    EXPECT_EQ(calls[2].method, "PlayPreset");
}

TEST_F(HapticsTest, RefusesClipsThatCannotBeLoaded) {
    HapticsSettings settings;
    settings.failingClips = {"broken"};
    Haptics::Configure(settings);
    // The last entry is well-formed JSON of kMaxBytes + 11 bytes, so only its size can get it
    // refused.
    const HapticClip clips[] = {
        {"broken", kSoft.data},  // the settings make it fail
        {"", kSoft.data},        // no name
        {"text", "not json"},    // not JSON
        {"array", "[1, 2]"},     // JSON, but not a pattern
        {"empty", ""},          {"huge", "{\"pad\": \"" + std::string(HapticClip::kMaxBytes, 'x') + "\"}"},
    };
    for (const HapticClip& clip : clips) {
        engine::LogCapture capture;
        EXPECT_FALSE(Haptics::Load(clip)) << clip.name;
        EXPECT_FALSE(Haptics::IsLoaded(clip.name)) << clip.name;
        EXPECT_EQ(capture.Count(engine::LogType::Error), 1) << clip.name;
    }
    // All six refused loads still count as calls.
    EXPECT_EQ(Haptics::Calls().Count("Load"), 6);
}

TEST_F(HapticsTest, PlayingAClipThatWasNeverLoadedIsRecordedButNotPlayed) {
    EXPECT_FALSE(Haptics::Play("missing", HapticPreset::Selection));
    EXPECT_TRUE(log.Contains("Haptics: the haptic clip 'missing' was not loaded"));
    // The bare prefix rules out a playing message for any preset, not just the one requested.
    EXPECT_FALSE(log.ContainsSubstring("Haptics: playing"));
    EXPECT_EQ(Haptics::Calls().Count("Play"), 1);
}

TEST_F(HapticsTest, ADeviceWithoutHapticsLoadsAndPlaysNothing) {
    // Loaded while haptics are still supported, so the later Play is refused because of the device
    // and not for want of the clip.
    ASSERT_TRUE(Haptics::Load(kSoft));
    HapticsSettings settings;
    settings.supported = false;
    Haptics::Configure(settings);
    EXPECT_FALSE(Haptics::IsSupported());
    EXPECT_FALSE(Haptics::Load({"other", kSoft.data}));
    EXPECT_FALSE(Haptics::Play("soft", HapticPreset::SoftImpact));
    EXPECT_FALSE(Haptics::PlayPreset(HapticPreset::SoftImpact));
    EXPECT_FALSE(log.ContainsSubstring("Haptics: playing"));
    // The four are the successful load before Configure and the three refused calls after it, so
    // changing the settings does not wipe the record.
    EXPECT_EQ(Haptics::Calls().Calls().size(), 4u) << "every call is recorded, played or not";
}

// Swaps the global content path for a temporary directory. The destructor body runs before the
// members are destroyed, so the old path is back before the directory object goes.
class HapticClipContentTest : public ::testing::Test {
protected:
    HapticClipContentTest() : original(engine::Application::ContentPath()) {
        engine::Application::SetContentPath(content.path());
    }
    ~HapticClipContentTest() override { engine::Application::SetContentPath(original); }

    engine::testing::TempDir content;
    std::filesystem::path original;
};

TEST_F(HapticClipContentTest, ReadsClipFilesByPlainName) {
    content.Write("haptics/soft.haptic", kSoft.data);
    // The bare name becomes haptics/soft.haptic below the content path, and the clip keeps the
    // bare name.
    const auto clip = HapticClip::FromContent("soft");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name, "soft");
    EXPECT_EQ(clip->data, kSoft.data);
}

TEST_F(HapticClipContentTest, RefusesPathsMissingFilesAndOversizedFiles) {
    // This file exists one level above the haptics folder, so "../secret" names something real and
    // its refusal is not just a missing file.
    content.Write("secret.haptic", kSoft.data);
    // One byte over the limit, the smallest size that has to be refused.
    content.Write("haptics/big.haptic", std::string(HapticClip::kMaxBytes + 1, ' '));
    for (const char* name : {"../secret", "sub/soft", "", "missing", "big", ".hidden"}) {
        engine::LogCapture capture;
        EXPECT_FALSE(HapticClip::FromContent(name)) << name;
        EXPECT_EQ(capture.Count(engine::LogType::Error), 1) << name;
    }
}

}  // namespace
}  // namespace platform::haptics
