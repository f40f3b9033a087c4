// A scripted player's first island, end to end: the ship docks at a small test island, a replayed
// drag takes the mower off the bridge, up a strip of grass blocks and back down it to the ship.
// The island is the shipped content with its island list replaced by one strip of its own, so the
// run is short and the numbers are known: the strip under the drag holds 80 of the island's 88
// blocks (91 %), the other 8 lie out of the blade's reach, and every fifth cut of the strip drops
// a roll, 16 rolls for a trailer of 10.
#include <gtest/gtest.h>

#include <filesystem>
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

constexpr const char* kIsland = "e2e_strip";
// 72 s of game: the boot and docking take 11 s, the drive up 29 s, the drive back the rest.
constexpr const char* kFrames = "4300";

// The mower sails in at x 0 and leaves the bridge at z 5.
// Blocks are 10 wide, as wide as the blade, so the strip at x 0 is cut whole and the blocks at
// x -40 and 40 are out of its reach.
json StripIsland() {
    std::vector<std::pair<int, int>> blocks;
    for (int z = 20; z < 820; z += 10) blocks.emplace_back(0, z);
    for (int z : {100, 200, 300, 400})
        for (int x : {-40, 40}) blocks.emplace_back(x, z);
    return mower::e2e::GrassIsland(blocks, 450, {120, 900});
}

// Pixels of the 1080 x 1920 screen: 54 pixels of drag are full speed; up the screen is up the
// island (+z). Both ways go at a quarter speed: faster, the mower runs into the rolls it drops
// ahead of itself and knocks many of them out of reach.
constexpr const char* kDrag =
    "# up the bridge and the strip\n"
    "11.0 0 began 540 1400\n"
    "11.1 0 moved 540 1386\n"
    "40.0 0 ended 540 1386\n"
    "# back down it, picking up the rolls, onto the deck\n"
    "40.2 0 began 540 1000\n"
    "40.3 0 moved 540 1014\n"
    "70.0 0 ended 540 1014\n";

class MowingRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = std::make_unique<engine::testing::TempDir>();
        const auto content = mower::e2e::ContentWithOneIsland(dir->path(), kIsland, StripIsland());
        dir->Write("drag.txt", kDrag);

        run = std::make_unique<Launched>(mower::e2e::RunMower(
            Data(), dir->path() / "output.txt",
            {kFrames, {"--content-dir", content.string(), "--input", (dir->path() / "drag.txt").string()}}));
    }
    static void TearDownTestSuite() {
        run.reset();
        dir.reset();
    }

    static std::filesystem::path Data() { return dir->path() / "data"; }

    template <typename F>
    static void WithPrefs(F&& use) {
        engine::PlayerPrefs::Open(Data() / "persistent");
        use();
        engine::PlayerPrefs::Close();
    }

    static std::unique_ptr<engine::testing::TempDir> dir;
    static std::unique_ptr<Launched> run;
};

std::unique_ptr<engine::testing::TempDir> MowingRunTest::dir;
std::unique_ptr<Launched> MowingRunTest::run;

TEST_F(MowingRunTest, TheShipDocksAtTheTestIslandAndTheDragTakesTheMowerOffTheBridgeAndBack) {
    ASSERT_EQ(run->exitCode, 0) << run->output;
    EXPECT_TRUE(run->Logged("Stopped after " + std::string(kFrames) + " frames")) << run->log;
    // The island of this test, not a shipped one: its 88 blades, padded to 128 for the grid.
    EXPECT_TRUE(run->Logged("Num: 128 (Island/" + std::string(kIsland) + ")")) << run->log;

    // Docked, the bridge opens with the far camera; leaving the deck for the island brings the
    // near one, and driving back onto the deck the far one again.
    const size_t loaded = run->LogPosition("Load Screen Destroyed");
    ASSERT_NE(loaded, std::string::npos) << run->log;
    const size_t docked = run->LogPosition("Transition Camera: InGameFar", loaded);
    ASSERT_NE(docked, std::string::npos) << "the ship did not dock\n" << run->log;
    const size_t offTheBridge = run->LogPosition("Transition Camera: InGame\n", docked);
    ASSERT_NE(offTheBridge, std::string::npos) << "the mower did not leave the ship\n" << run->log;
    EXPECT_NE(run->LogPosition("Transition Camera: InGameFar", offTheBridge), std::string::npos)
        << "the mower did not come back onto the deck\n"
        << run->log;
    // Cutting, dropping and picking up rolls went without a complaint.
    EXPECT_EQ(run->UnexpectedErrorPosition(loaded), std::string::npos) << run->log.substr(loaded);

    const auto started = run->Events("StartLevel_Global");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0]["parameters"]["Level"], "00000");
}

// The drag cuts well over half of the strip: the first star (at 50 %) is lit and sent once; a
// second may follow, depending on how many blocks the route takes.
TEST_F(MowingRunTest, CuttingMostOfTheIslandLightsTheFirstStarAndWinsTheLevel) {
    ASSERT_EQ(run->exitCode, 0) << run->output;
    const auto stars = run->Events("StarLevel_0");
    ASSERT_GE(stars.size(), 1u) << run->log;
    ASSERT_LE(stars.size(), 2u) << run->log;
    for (size_t i = 0; i < stars.size(); ++i)
        EXPECT_EQ(stars[i]["parameters"]["Value"], std::to_string(i + 1));
    size_t designStars = 0;
    for (const auto& design : run->GameAnalytics("design"))
        if (design.value("eventId", "") == "StarLevel_0") ++designStars;
    EXPECT_EQ(designStars, stars.size());

    // The first star wins the frontier island once, in both counters.
    const auto frontier = run->Events("CompleteLevel");
    ASSERT_EQ(frontier.size(), 1u);
    EXPECT_EQ(frontier[0]["parameters"]["Level"], "00000");
    const auto played = run->Events("CompleteLevel_Global");
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0]["parameters"]["Level"], "00000");
    EXPECT_GE(run->IndexOf("gameanalytics", "progression", "status", "Complete"), 0);

    WithPrefs([&stars] {
        EXPECT_EQ(engine::PlayerPrefs::GetInt("LevelStar_0", -1), static_cast<int>(stars.size()));
        EXPECT_EQ(engine::PlayerPrefs::GetInt("Level", -1), 1);
        EXPECT_EQ(engine::PlayerPrefs::GetInt("LevelPlayedCounter", -1), 1);
        EXPECT_EQ(engine::PlayerPrefs::GetInt("LevelOnCurrent", -1), 0);
    });
}

}  // namespace
