// The upgrade station and a dropped power-up, end to end. A scripted player with 500 cash drives
// from the spawn into the station, presses the capacity row's buy button, then the panel's exit,
// and drives away; with 50 cash the same press offers only the video, which no build has ready.
// On a strip island at global level 1 the big blade drops past a quarter of the island and the
// mower, stopped on it, takes it with the pick-up popup's free button. Button positions are the
// README's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/prefs/player_prefs.h"
#include "tests/e2e/mower_run.h"
#include "tests/support/temp_dir.h"

namespace {

using mower::e2e::Launched;
using nlohmann::json;

constexpr const char* kStationFrames = "1140";

// From the spawn up and to the left into the station, the capacity row's buy button, the exit,
// then back down and to the right.
constexpr const char* kStationVisit =
    "11.0 0 began 540 1400\n"
    "11.1 0 moved 533 1386\n"
    "13.0 0 ended 533 1386\n"
    "14.0 0 began 905 1627\n"
    "14.1 0 ended 905 1627\n"
    "15.0 0 began 950 970\n"
    "15.1 0 ended 950 970\n"
    "16.0 0 began 540 1000\n"
    "16.1 0 moved 547 1014\n"
    "17.4 0 ended 547 1014\n";

// The shipped content with the mediation service silent: no video is ever ready.
std::filesystem::path SilentContent(const engine::testing::TempDir& dir) {
    const auto content = dir.path() / "content";
    std::filesystem::copy(MOWER_CONTENT_DIR, content, std::filesystem::copy_options::recursive);
    const auto platformFile = content / "platform.json";
    json platform = json::parse(mower::e2e::ReadFile(platformFile));
    platform["adMediation"]["initialization"] = "silent";
    std::ofstream(platformFile, std::ios::trunc) << platform.dump(2);
    return content;
}

Launched Visit(const engine::testing::TempDir& dir, float cash) {
    const auto content = SilentContent(dir);
    const auto data = dir.path() / "data";
    engine::PlayerPrefs::Open(data / "persistent");
    engine::PlayerPrefs::SetFloat("Cash", cash);
    engine::PlayerPrefs::Close();
    dir.Write("visit.txt", kStationVisit);
    return mower::e2e::RunMower(
        data, dir.path() / "output.txt",
        {kStationFrames,
         {"--content-dir", content.string(), "--input", (dir.path() / "visit.txt").string()}});
}

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(UpgradeStationRunTest, ThePlayerDrivesInBuysACapacityLevelForCashLeavesAndDrivesAway) {
    engine::testing::TempDir dir;
    const Launched run = Visit(dir, 500.f);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const size_t loaded = run.LogPosition("Load Screen Destroyed");
    ASSERT_NE(loaded, std::string::npos) << run.log;
    EXPECT_EQ(run.UnexpectedErrorPosition(loaded), std::string::npos) << run.log.substr(loaded);
    EXPECT_EQ(Count(run.log, "Transition Camera: Upgrade"), 1) << "the station entered once\n" << run.log;

    int sinks = 0;
    for (const json& resource : run.GameAnalytics("resource"))
        if (resource.value("flow", "") == "Sink") {
            ++sinks;
            EXPECT_EQ(resource.value("itemId", ""), "Capacity");
            EXPECT_EQ(resource.value("currency", ""), "Cash");
            EXPECT_FLOAT_EQ(resource.value("amount", 0.f), 100.f);
        }
    EXPECT_EQ(sinks, 1);
    int free = 0;
    for (const json& design : run.GameAnalytics("design"))
        if (design.value("eventId", "") == "Upgrade_Free_Capacity") {
            ++free;
            EXPECT_EQ(design.value("value", -1.0), 0.0);
        }
    EXPECT_EQ(free, 1);

    engine::PlayerPrefs::Open(dir.path() / "data" / "persistent");
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Upgrade_Capacity", -1), 1);
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("Cash", -1.f), 400.f);
    engine::PlayerPrefs::Close();
}

TEST(UpgradeStationRunTest, WithoutTheCashThePressMeetsTheVideoButtonAndChangesNothing) {
    engine::testing::TempDir dir;
    const Launched run = Visit(dir, 50.f);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Count(run.log, "Transition Camera: Upgrade"), 1) << run.log;
    for (const json& resource : run.GameAnalytics("resource")) EXPECT_NE(resource.value("flow", ""), "Sink");
    engine::PlayerPrefs::Open(dir.path() / "data" / "persistent");
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Upgrade_Capacity", 0), 0);
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("Cash", -1.f), 50.f);
    engine::PlayerPrefs::Close();
}

// Up the strip at a quarter of full speed, slower from 16.5 s on, so that the mower is still on the
// big blade's item when the finger lifts; then the pick-up popup's free button.
constexpr const char* kBigBladeDrive =
    "11.0 0 began 540 1400\n"
    "11.1 0 moved 540 1386\n"
    "16.5 0 moved 540 1398\n"
    "33.0 0 ended 540 1398\n"
    "34.0 0 began 540 1140\n"
    "34.1 0 ended 540 1140\n";

TEST(UpgradeStationRunTest, AtGlobalLevelOneTheBigBladeDropsPastAQuarterAndTheFreeButtonTakesIt) {
    engine::testing::TempDir dir;
    std::vector<std::pair<int, int>> blocks;
    for (int z = 20; z < 420; z += 10) blocks.emplace_back(0, z);
    const auto content = mower::e2e::ContentWithOneIsland(dir.path(), "e2e_big_blade",
                                                          mower::e2e::GrassIsland(blocks, 250, {200, 520}));
    const auto data = dir.path() / "data";
    engine::PlayerPrefs::Open(data / "persistent");
    engine::PlayerPrefs::SetInt("Level", 1);
    engine::PlayerPrefs::Close();
    dir.Write("drive.txt", kBigBladeDrive);
    const Launched run = mower::e2e::RunMower(
        data, dir.path() / "output.txt",
        {"2100", {"--content-dir", content.string(), "--input", (dir.path() / "drive.txt").string()}});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const size_t loaded = run.LogPosition("Load Screen Destroyed");
    ASSERT_NE(loaded, std::string::npos) << run.log;
    EXPECT_EQ(run.UnexpectedErrorPosition(loaded), std::string::npos) << run.log.substr(loaded);
    engine::PlayerPrefs::Open(data / "persistent");
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Powerup_BigBlade", 0), 1);
    for (const char* other : {"Powerup_Magnet", "Powerup_InfiniteCapacity", "Powerup_SuperBlade"})
        EXPECT_EQ(engine::PlayerPrefs::GetInt(other, 0), 0) << other << " needs a later level";
    engine::PlayerPrefs::Close();
}

}  // namespace
