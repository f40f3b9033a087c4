// The ship's working buildings end to end, each run from its committed data under
// tests/e2e/data/<run>/: its islands (and islands.json) over a copy of the shipped content, the
// preferences it starts from (prefs.sql), the player's input (input.txt) and the frame count
// (args); each launch gets its own device clock.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/prefs/player_prefs.h"
#include "tests/e2e/mower_run.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using mower::e2e::Launched;

const fs::path kData = fs::path(MOWER_SOURCE_DIR) / "tests" / "e2e" / "data";

// One run's data laid out as a player would replay it: content/ with its islands, data/ with its
// preferences, and the input.
class BuildingRun {
public:
    explicit BuildingRun(const std::string& name) : source(kData / name) {
        const fs::path content = dir.path() / "content";
        fs::copy(MOWER_CONTENT_DIR, content, fs::copy_options::recursive);
        for (const auto& entry : fs::directory_iterator(source))
            if (entry.path().extension() == ".json")
                fs::copy_file(entry.path(), content / "islands" / entry.path().filename(),
                              fs::copy_options::overwrite_existing);
        // No ad work shifts the runs' frames.
        const fs::path platformFile = content / "platform.json";
        nlohmann::json platform = nlohmann::json::parse(mower::e2e::ReadFile(platformFile));
        platform["adMediation"]["initialization"] = "silent";
        std::ofstream(platformFile, std::ios::trunc) << platform.dump(2);
        fs::create_directories(dir.path() / "data" / "persistent");
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open((dir.path() / "data" / "persistent" / "prefs.sqlite").string().c_str(), &db),
                  SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(
            sqlite3_exec(db, mower::e2e::ReadFile(source / "prefs.sql").c_str(), nullptr, nullptr, &error),
            SQLITE_OK)
            << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
        std::istringstream args(mower::e2e::ReadFile(source / "args"));
        for (std::string word; args >> word;)
            if (word == "--frames") args >> frames;
    }

    Launched Launch(const std::string& startTime) {
        mower::e2e::RunOptions options(frames, {"--content-dir", (dir.path() / "content").string(), "--input",
                                                (source / "input.txt").string()});
        options.startTime = startTime;
        return mower::e2e::RunMower(dir.path() / "data", dir.path() / ("output " + startTime + ".txt"),
                                    options);
    }

    // A preference as the runs left it.
    template <typename Read>
    auto Pref(Read read) {
        engine::PlayerPrefs::Open(dir.path() / "data" / "persistent");
        auto value = read();
        engine::PlayerPrefs::Close();
        return value;
    }
    float Cash() {
        return Pref([] { return engine::PlayerPrefs::GetFloat("Cash", 0.f); });
    }

private:
    fs::path source;
    engine::testing::TempDir dir;
    std::string frames = "600";
};

void ExpectClean(const Launched& run) {
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const size_t loaded = run.LogPosition("Load Screen Destroyed");
    ASSERT_NE(loaded, std::string::npos) << run.log;
    EXPECT_EQ(run.UnexpectedErrorPosition(loaded), std::string::npos) << run.log.substr(loaded);
}

// One input at each launch: into the farm, claim x1, out, and past the shredder. The silo holds
// at most 10 rolls at 1 a minute, 15 each.
TEST(BuildingRunsTest, TheFarmsSiloFillsWhileTheGameIsClosedAndItsClaimIsSold) {
    BuildingRun run("farm");
    ExpectClean(run.Launch("2026-12-25T10:00:00Z"));
    EXPECT_FLOAT_EQ(run.Cash(), 0.f) << "the first opening starts the silo";
    ExpectClean(run.Launch("2026-12-25T12:00:00Z"));
    EXPECT_FLOAT_EQ(run.Cash(), 150.f) << "the full silo, 10 rolls";
    ExpectClean(run.Launch("2026-12-25T12:05:30Z"));
    EXPECT_FLOAT_EQ(run.Cash(), 225.f) << "five and a half minutes: 5 rolls";
}

// One input at each launch: into the robot and its start button. The start is stored; within
// the 5 minutes of its cooldown the same press does nothing.
TEST(BuildingRunsTest, TheRobotStartsAgainOnlyAfterItsCooldown) {
    BuildingRun run("robot");
    auto started = [&] {
        return run.Pref([] {
            return std::make_pair(engine::PlayerPrefs::GetString("LastRobotTime"),
                                  engine::PlayerPrefs::GetInt("Powerup_6"));
        });
    };
    ExpectClean(run.Launch("2026-12-25T10:00:00Z"));
    const auto first = started();
    EXPECT_FALSE(first.first.empty());
    EXPECT_EQ(first.second, 1);
    ExpectClean(run.Launch("2026-12-25T10:02:00Z"));
    EXPECT_EQ(started(), first) << "two minutes on, still cooling down";
    ExpectClean(run.Launch("2026-12-25T10:06:00Z"));
    const auto again = started();
    EXPECT_NE(again.first, first.first) << "the start moves";
    EXPECT_EQ(again.second, 2);
}

// Up a strip on an island without a shredder: the trailer fills, and with "Upgrade_Pet" 1 the
// pet eats the rolls left lying; each is cashed out like a sale, and nothing is ever sold.
TEST(BuildingRunsTest, ThePetEatsLooseRollsAndTheCashRisesWithoutASale) {
    BuildingRun run("pet");
    const Launched launched = run.Launch("2026-12-25T10:00:00Z");
    ExpectClean(launched);
    float eaten = 0.f;
    float stars = 0.f;
    for (const nlohmann::json& resource : launched.GameAnalytics("resource")) {
        if (resource.value("currency", "") != "Cash") continue;
        if (resource.value("itemId", "") == "Sell") eaten += resource.value("amount", 0.f);
        if (resource.value("itemId", "") == "LevelGems") stars += resource.value("amount", 0.f);
    }
    EXPECT_GT(eaten, 0.f) << launched.log;
    EXPECT_FLOAT_EQ(run.Cash(), eaten + stars);
    EXPECT_EQ(run.Pref([] { return engine::PlayerPrefs::GetInt("HasMadeDeposit", 0); }), 0) << "no sale";
    EXPECT_EQ(run.Pref([] { return engine::PlayerPrefs::GetInt("BarnTutorial", 0); }), 1);
}

// Into the drone's zone, where the first offer is free; up the strip and back down it with the
// rolls into the zone again, where the running drone takes them: each is paid as it lands on the
// drone, and the mower never sells at the shredder.
TEST(BuildingRunsTest, TheFreeDroneTakesTheRollsDrivenIntoItsZoneAndPaysForThemAtOnce) {
    BuildingRun run("drone");
    const Launched launched = run.Launch("2026-12-25T10:00:00Z");
    ExpectClean(launched);
    EXPECT_EQ(run.Pref([] { return engine::PlayerPrefs::GetInt("DroneDelivery", 0); }), 1);
    float paid = 0.f;
    float stars = 0.f;
    for (const nlohmann::json& resource : launched.GameAnalytics("resource")) {
        if (resource.value("currency", "") != "Cash") continue;
        if (resource.value("itemId", "") == "Sell") paid += resource.value("amount", 0.f);
        if (resource.value("itemId", "") == "LevelGems") stars += resource.value("amount", 0.f);
    }
    EXPECT_GT(paid, 0.f) << launched.log;
    EXPECT_FLOAT_EQ(run.Cash(), paid + stars);
    EXPECT_EQ(run.Pref([] { return engine::PlayerPrefs::GetInt("HasMadeDeposit", 0); }), 0) << "no sale";
}

}  // namespace
