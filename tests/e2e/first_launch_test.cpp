// Runs `mower --headless` twice in one fresh data directory, as a player's first and second
// launch, and reads what a run leaves behind: its log, the analytics journal and the preference
// store. Every run is deterministic: a fixed seed, device clock and frame count.
#include <gtest/gtest.h>

#include <string>

#include "engine/prefs/player_prefs.h"
#include "tests/e2e/mower_run.h"
#include "tests/support/temp_dir.h"

namespace {

using mower::e2e::Launched;

// Ten seconds of game at 60 frames a second: the boot, the popup, the load and the docking.
constexpr const char* kFrames = "600";

class LaunchTest : public ::testing::Test {
protected:
    std::filesystem::path Data() const { return dir.path() / "data"; }

    // Runs the program to its end and returns what it added.
    Launched Launch() { return mower::e2e::RunMower(Data(), dir.path() / "output.txt", {kFrames, {}}); }

    // Reads (or writes) the run's preference store while no run is going.
    template <typename F>
    void WithPrefs(F&& use) {
        engine::PlayerPrefs::Open(Data() / "persistent");
        use();
        engine::PlayerPrefs::Close();
    }

    engine::testing::TempDir dir;
};

void ExpectBooted(const Launched& run) {
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.Logged("Environment Loaded!")) << run.log;
    EXPECT_TRUE(run.Logged("Load Screen Destroyed")) << run.log;
    EXPECT_TRUE(run.Logged("Stopped after " + std::string(kFrames) + " frames")) << run.log;
}

TEST_F(LaunchTest, AFirstLaunchAcceptsThePopupLoadsTheIslandAndSendsTheFirstLevelStart) {
    const Launched run = Launch();
    ExpectBooted(run);
    EXPECT_TRUE(run.Logged("PrivacyPopup: shown")) << run.log;
    EXPECT_TRUE(run.Logged("PrivacyPopup: accepted")) << run.log;

    // The bridge: the first launch and both level starts, once each.
    const auto first = run.Events("FirstLaunch");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]["parameters"]["Launch"], "true");
    const auto global = run.Events("StartLevel");
    ASSERT_EQ(global.size(), 1u);
    EXPECT_EQ(global[0]["parameters"]["Level"], "00000");
    const auto played = run.Events("StartLevel_Global");
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0]["parameters"]["Level"], "00000");

    // The game-analytics SDK: started, then the progression start of level 0, in the same journal.
    const int started = run.IndexOf("gameanalytics", "start", "source", "gameanalytics");
    const int progression = run.IndexOf("gameanalytics", "progression", "progression", "00000");
    ASSERT_GE(started, 0) << "the game-analytics SDK was not started";
    ASSERT_GE(progression, 0) << "no game-analytics progression start";
    EXPECT_LT(started, progression);
    EXPECT_EQ(run.journal[static_cast<size_t>(progression)]["status"], "Start");
    EXPECT_EQ(run.GameAnalytics("progression").size(), 1u);

    WithPrefs([] {
        EXPECT_EQ(engine::PlayerPrefs::GetInt("LevelStarted", -1), 1);
        EXPECT_EQ(engine::PlayerPrefs::GetInt("LevelOnCurrent", -1), 0);
        EXPECT_EQ(engine::PlayerPrefs::GetInt("consent_status_PrivacyPolicy", -1), 1);
        // The shipped remote configuration's default vehicle.
        EXPECT_EQ(engine::PlayerPrefs::GetString("LastCheckedPlayerVehicle"), "Rover");
    });
}

TEST_F(LaunchTest, ASecondLaunchKeepsTheCountersAndSwitchesAndShowsNoPopup) {
    const Launched first = Launch();
    ExpectBooted(first);
    // The player switched sound and haptics off before closing the game.
    WithPrefs([] {
        engine::PlayerPrefs::SetInt("VolumeEnabled", 0);
        engine::PlayerPrefs::SetInt("HapticEnabled", 0);
    });

    const Launched second = Launch();
    ExpectBooted(second);
    EXPECT_FALSE(second.Logged("PrivacyPopup: shown")) << second.log;
    // The started-level counter came back: this island's start is not a first one.
    EXPECT_TRUE(second.Events("FirstLaunch").empty());
    EXPECT_TRUE(second.Events("StartLevel").empty());
    EXPECT_TRUE(second.GameAnalytics("progression").empty());
    const auto played = second.Events("StartLevel_Global");
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0]["parameters"]["Level"], "00000");
    EXPECT_EQ(second.GameAnalytics("start").size(), 1u);

    WithPrefs([] {
        EXPECT_EQ(engine::PlayerPrefs::GetInt("LevelStarted", -1), 1);
        EXPECT_EQ(engine::PlayerPrefs::GetInt("LevelOnCurrent", -1), 0);
        EXPECT_EQ(engine::PlayerPrefs::GetInt("consent_status_PrivacyPolicy", -1), 1);
        EXPECT_EQ(engine::PlayerPrefs::GetInt("VolumeEnabled", -1), 0);
        EXPECT_EQ(engine::PlayerPrefs::GetInt("HapticEnabled", -1), 0);
        EXPECT_EQ(engine::PlayerPrefs::GetString("LastCheckedPlayerVehicle"), "Rover");
    });
}

}  // namespace
