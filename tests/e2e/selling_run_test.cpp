// A scripted player's first sale, end to end: the mower drives off the bridge up a strip of grass
// and back down it, picking up the rolls, past the island's shredder, which sells them. The island
// is the shipped content with its island list replaced by one strip of its own. The shredder
// stands beside the strip's foot, near enough for the mower's pickup sphere to reach its trigger
// as it drives by: on the way up it carries nothing yet (the first roll drops further up), on the
// way back it carries the rolls it picked up.
#include <gtest/gtest.h>
#include <signal.h>

#include <cmath>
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
    EXPECT_EQ(run->UnexpectedErrorPosition(loaded), std::string::npos) << run->log.substr(loaded);

    // Every payout of the sale is a cash source "Sell"; only the star payouts pay besides.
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
    // The drive may light the second star, whose cash popup pays by itself.
    float stars = 0.f;
    for (const json& resource : run->GameAnalytics("resource"))
        if (resource.value("itemId", "") == "LevelGems" && resource.value("currency", "") == "Cash")
            stars += resource.value("amount", 0.f);

    engine::PlayerPrefs::Open(dir->path() / "data" / "persistent");
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("Cash", -1.f), sold + stars);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("HasMadeDeposit", 0), 1);
    engine::PlayerPrefs::Close();
}

// The cash sources minus the sinks of a journal's game-analytics records; `lastSource` gets the
// last source's amount.
float JournalCash(const std::vector<json>& journal, float& lastSource, int& sales) {
    float total = 0.f;
    for (const json& r : journal) {
        if (r.value("source", "") != "gameanalytics" || r.value("type", "") != "resource") continue;
        if (r.value("currency", "") != "Cash") continue;
        const float amount = r.value("amount", 0.f);
        if (r.value("flow", "") == "Source") {
            total += amount;
            lastSource = amount;
            if (r.value("itemId", "") == "Sell") ++sales;
        } else {
            total -= amount;
        }
    }
    return total;
}

TEST_F(SellingRunTest, AKillInTheMiddleOfASaleKeepsEveryCreditTheJournalShows) {
    int fullSale = 0;
    for (const json& resource : run->GameAnalytics("resource"))
        fullSale += resource.value("itemId", "") == "Sell";
    ASSERT_GE(fullSale, 2) << "the sale pays in one lump: no middle to kill it in";

    // The kill lands a little after the journal line that triggers it; on a loaded machine the
    // sale may end first, which proves nothing about its middle, so such a run is tried again.
    int sales = 0;
    for (int attempt = 0; attempt < 4; ++attempt) {
        engine::testing::TempDir killed;
        const auto data = killed.path() / "data";
        const auto journal = data / "analytics.jsonl";
        bool sent = false;
        mower::e2e::RunOptions options{kFrames,
                                       {"--content-dir", (dir->path() / "content").string(), "--input",
                                        (dir->path() / "drive.txt").string()}};
        // Killed on the frame that writes the sale's first credit, when more are still to come.
        options.whileRunning = [&](pid_t pid) {
            if (sent) return;
            for (const json& r : mower::e2e::ReadJournal(journal)) {
                if (r.value("itemId", "") == "Sell") {
                    kill(pid, SIGKILL);
                    sent = true;
                    return;
                }
            }
        };
        const Launched run = mower::e2e::RunMower(data, killed.path() / "output.txt", options);
        ASSERT_TRUE(sent) << run.log;
        EXPECT_EQ(run.signal, SIGKILL);

        const Launched relaunched = mower::e2e::RunMower(data, killed.path() / "again.txt", {"30", {}});
        ASSERT_EQ(relaunched.exitCode, 0) << relaunched.output;
        float lastSource = 0.f;
        sales = 0;
        const float expected = JournalCash(mower::e2e::ReadJournal(journal), lastSource, sales);
        ASSERT_GE(sales, 1);
        engine::PlayerPrefs::Open(data / "persistent");
        const float stored = engine::PlayerPrefs::GetFloat("Cash", -1.f);
        engine::PlayerPrefs::Close();
        // A kill between the last source's journal line and its write may lose that one credit only.
        EXPECT_TRUE(std::abs(stored - expected) < 0.01f || std::abs(stored - (expected - lastSource)) < 0.01f)
            << "stored " << stored << ", journal " << expected << " (last source " << lastSource << ")";
        EXPECT_GT(stored, 0.f) << "the first credit of the sale was lost";
        if (sales < fullSale) break;
    }
    EXPECT_LT(sales, fullSale) << "every kill came after the sale had ended";
}

}  // namespace
