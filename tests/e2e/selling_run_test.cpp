// A scripted player's first sale, end to end: the mower drives off the bridge up a strip of grass
// and back down it, picking up the rolls, past the island's shredder, which sells them. The island
// is the shipped content with its island list replaced by one strip of its own. The shredder
// stands beside the strip's foot, near enough for the mower's pickup sphere to reach its trigger
// as it drives by: on the way up it carries nothing yet (the first roll drops further up), on the
// way back it carries the rolls it picked up.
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

constexpr const char* kIsland = "e2e_sale";
constexpr const char* kFrames = "3300";

// 40 blocks up the middle: the rolls of a few blocks each.
json SaleIsland() {
    std::vector<std::pair<int, int>> blocks;
    for (int z = 20; z < 420; z += 10) blocks.emplace_back(0, z);
    json island = mower::e2e::GrassIsland(blocks, 250, {200, 520});
    island["shredder"] = {{"position", {20, 0, 35}}, {"size", {12, 12, 10}}, {"triggerMargin", 10}};
    return island;
}

// Pixels of the 1080 x 1920 screen, a quarter of full speed: up the strip past its end, then back
// down it onto the deck.
constexpr const char* kDrive =
    "11.0 0 began 540 1400\n"
    "11.1 0 moved 540 1386\n"
    "28.0 0 ended 540 1386\n"
    "28.2 0 began 540 1000\n"
    "28.3 0 moved 540 1014\n"
    "48.0 0 ended 540 1014\n";

class SellingRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = std::make_unique<engine::testing::TempDir>();
        const auto content = mower::e2e::ContentWithOneIsland(dir->path(), kIsland, SaleIsland());
        dir->Write("drive.txt", kDrive);
        run = std::make_unique<Launched>(mower::e2e::RunMower(
            dir->path() / "data", dir->path() / "output.txt",
            {kFrames, {"--content-dir", content.string(), "--input", (dir->path() / "drive.txt").string()}}));
    }
    static void TearDownTestSuite() {
        run.reset();
        dir.reset();
    }

    static std::unique_ptr<engine::testing::TempDir> dir;
    static std::unique_ptr<Launched> run;
};

std::unique_ptr<engine::testing::TempDir> SellingRunTest::dir;
std::unique_ptr<Launched> SellingRunTest::run;

TEST_F(SellingRunTest, RollsDrivenIntoTheShredderAreSoldAndTheStoredCashRisesByTheirValue) {
    ASSERT_EQ(run->exitCode, 0) << run->output;
    EXPECT_TRUE(run->Logged("Stopped after " + std::string(kFrames) + " frames")) << run->log;
    const size_t loaded = run->LogPosition("Load Screen Destroyed");
    ASSERT_NE(loaded, std::string::npos) << run->log;
    EXPECT_EQ(run->LogPosition("[error]", loaded), std::string::npos) << run->log.substr(loaded);

    // Every payout of the sale is a cash source "Sell"; nothing else pays on this island.
    float sold = 0.f;
    int payouts = 0;
    for (const json& resource : run->GameAnalytics("resource")) {
        if (resource.value("itemId", "") != "Sell") continue;
        EXPECT_EQ(resource.value("currency", ""), "Cash");
        EXPECT_EQ(resource.value("flow", ""), "Source");
        sold += resource.value("amount", 0.f);
        ++payouts;
    }
    ASSERT_GT(payouts, 0) << "nothing was sold\n" << run->log;
    EXPECT_GT(sold, 0.f);

    engine::PlayerPrefs::Open(dir->path() / "data" / "persistent");
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("Cash", -1.f), sold);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("HasMadeDeposit", 0), 1);
    engine::PlayerPrefs::Close();
}

}  // namespace
