// Leaving an island, end to end, on runs kept under tests/e2e/data/<run>/ (the islands and their
// list, the replayed input, the preference store's seed and the arguments), each over a copy of
// the shipped content, so that a run can be replayed by hand:
// - travel: the drive wins island 0, the leave button takes the mower into the leave zone, the
//   map opens and island 1 is tapped twice; with island 1 in another theme the rocket flies;
// - snapshot: a drive past the second star is killed once its snapshot is stored; the next
//   launch restores the cut ground and credits the carried rolls once, and the ship leaving
//   deletes the snapshot;
// - bonus: the bonus island's entrance shows the area and its offer, watching finds no video and
//   no-thanks brings the next regular island; with a video, the area opens, its rolls feed its
//   animals and its chest pays.
// Interstitials are off and, for bonus, the rewarded load fails, through copies of the remote and
// platform settings, so the ads' own content cannot change these runs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/backend/sprite_library.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/texture.h"
#include "tests/e2e/mower_run.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using mower::e2e::Launched;
using nlohmann::json;

const fs::path kData = MOWER_E2E_DATA_DIR;

// A run's files laid out for the program under `root`: content/, data/ and the settings copies.
struct Prepared {
    fs::path content, data, remote, input;
    std::vector<std::string> args;

    // The run's arguments with its content, input and remote values.
    mower::e2e::RunOptions Options(const fs::path& inputFile) const {
        mower::e2e::RunOptions options;
        for (size_t i = 0; i + 1 < args.size(); i += 2) {
            if (args[i] == "--frames")
                options.frames = args[i + 1];
            else
                options.extraArguments.insert(options.extraArguments.end(), {args[i], args[i + 1]});
        }
        options.extraArguments.insert(options.extraArguments.end(),
                                      {"--content-dir", content.string(), "--input", inputFile.string(),
                                       "--remote-config", remote.string()});
        return options;
    }
    mower::e2e::RunOptions Options() const { return Options(input); }
};

// Runs SQL on the preference store of `data` (its persistent directory).
void SeedStore(const fs::path& data, const std::string& sql) {
    fs::create_directories(data / "persistent");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((data / "persistent" / "prefs.sqlite").string().c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

Prepared Prepare(const fs::path& root, const std::string& run,
                 const std::function<void(json& platform)>& platformEdit = {}) {
    const fs::path source = kData / run;
    Prepared p;
    p.content = root / "content";
    p.data = root / "data";
    fs::copy(MOWER_CONTENT_DIR, p.content, fs::copy_options::recursive);
    for (const auto& entry : fs::directory_iterator(p.content / "islands"))
        if (entry.path().filename() != "environments.json") fs::remove(entry.path());
    fs::copy_file(source / "islands.json", p.content / "islands" / "islands.json");
    for (const auto& entry : fs::directory_iterator(source / "islands"))
        fs::copy_file(entry.path(), p.content / "islands" / entry.path().filename());

    const fs::path platformFile = p.content / "platform.json";
    json platform = json::parse(mower::e2e::ReadFile(platformFile));
    platform["adMediation"]["initialization"] = "silent";
    if (platformEdit) platformEdit(platform);
    std::ofstream(platformFile, std::ios::trunc) << platform.dump(2);

    json remote = json::parse(mower::e2e::ReadFile(p.content / "remote_config.json"));
    remote["interstitials_active"] = "false";
    remote["saving_enabled"] = "true";
    p.remote = root / "remote_config.json";
    std::ofstream(p.remote) << remote.dump();

    if (fs::exists(source / "prefs.sql")) SeedStore(p.data, mower::e2e::ReadFile(source / "prefs.sql"));
    std::ifstream args(source / "args");
    for (std::string line; std::getline(args, line);)
        if (!line.empty()) p.args.push_back(line);
    p.input = source / "input.txt";
    return p;
}

// The stored values of `keys` after a run (absent keys are missing from the map).
struct Store {
    explicit Store(const fs::path& data) { engine::PlayerPrefs::Open(data / "persistent"); }
    ~Store() { engine::PlayerPrefs::Close(); }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
};

size_t NoUnexpectedErrorFrom(const Launched& run) {
    const size_t loaded = run.LogPosition("Load Screen Destroyed");
    EXPECT_NE(loaded, std::string::npos) << run.log;
    if (loaded != std::string::npos) {
        EXPECT_EQ(run.UnexpectedErrorPosition(loaded), std::string::npos) << run.log.substr(loaded);
    }
    return loaded;
}

// travel ---------------------------------------------------------------------------------------

TEST(LeavingIslandRunTest, TravelWinsIslandZeroOpensTheMapFromTheLeaveZoneAndSailsToIslandOne) {
    engine::testing::TempDir dir;
    const Prepared run = Prepare(dir.path(), "travel");
    const Launched launched = mower::e2e::RunMower(run.data, dir.path() / "output.txt", run.Options());
    ASSERT_EQ(launched.exitCode, 0) << launched.output;
    NoUnexpectedErrorFrom(launched);
    EXPECT_NE(launched.LogPosition("Island/e2e_travel_1"), std::string::npos) << launched.log;
    EXPECT_EQ(launched.LogPosition("Transition Camera: Rocket"), std::string::npos);

    Store store(run.data);
    for (const char* key : {"Level", "LevelOnCurrent", "LastShownMapLevel", "HasAnimatedMap"})
        EXPECT_EQ(engine::PlayerPrefs::GetInt(key, -1), 1) << key;
}

TEST(LeavingIslandRunTest, TravelToAnIslandOfAnotherThemeFliesTheRocket) {
    engine::testing::TempDir dir;
    const Prepared run = Prepare(dir.path(), "travel");
    const fs::path list = run.content / "islands" / "islands.json";
    json islands = json::parse(mower::e2e::ReadFile(list));
    islands["islands"][1]["environment"] = "Desert";
    std::ofstream(list, std::ios::trunc) << islands.dump(2);

    const Launched launched = mower::e2e::RunMower(run.data, dir.path() / "output.txt", run.Options());
    ASSERT_EQ(launched.exitCode, 0) << launched.output;
    NoUnexpectedErrorFrom(launched);
    const size_t rocket = launched.LogPosition("Transition Camera: Rocket");
    ASSERT_NE(rocket, std::string::npos) << launched.log;
    EXPECT_NE(launched.LogPosition("Landing Completed", rocket), std::string::npos) << launched.log;
    Store store(run.data);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("LevelOnCurrent", -1), 1);
}

// snapshot -------------------------------------------------------------------------------------

// The stored snapshot's uncut blocks, when it is complete; -1 otherwise.
int StoredUncut(const fs::path& data) {
    sqlite3* db = nullptr;
    const fs::path file = data / "persistent" / "prefs.sqlite";
    int uncut = -1;
    if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return uncut;
    }
    sqlite3_busy_timeout(db, 50);
    auto read = [db](const char* key) {
        std::string value;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &stmt, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(stmt, 1, key, -1, SQLITE_STATIC);
            if (sqlite3_step(stmt) == SQLITE_ROW)
                if (const unsigned char* text = sqlite3_column_text(stmt, 0))
                    value = reinterpret_cast<const char*>(text);
        }
        sqlite3_finalize(stmt);
        return value;
    };
    if (read("CompleteSave") == "1" && read("WorldSaveName") == "LevelSave_00000") {
        const json chops = json::parse(read("SavedChops"), nullptr, false);
        if (chops.is_object() && chops.contains("allIndices") && chops["allIndices"].is_array())
            uncut = static_cast<int>(chops["allIndices"].size());
    }
    sqlite3_close(db);
    return uncut;
}

using Rgb = std::array<float, 3>;

// The picture's median colour over a 5 x 5 patch at fractions of its width and height from the
// top left.
Rgb At(const engine::Texture2D& picture, float fx, float fy) {
    const int cx = static_cast<int>(fx * static_cast<float>(picture.width()));
    const int cy = picture.height() - 1 - static_cast<int>(fy * static_cast<float>(picture.height()));
    std::array<std::vector<float>, 3> channels;
    for (int y = cy - 2; y <= cy + 2; ++y)
        for (int x = cx - 2; x <= cx + 2; ++x) {
            const engine::Color32 p = picture.GetPixel32(std::clamp(x, 0, picture.width() - 1),
                                                         std::clamp(y, 0, picture.height() - 1));
            channels[0].push_back(p.r);
            channels[1].push_back(p.g);
            channels[2].push_back(p.b);
        }
    Rgb out{};
    for (size_t i = 0; i < 3; ++i) {
        std::nth_element(channels[i].begin(), channels[i].begin() + 12, channels[i].end());
        out[i] = channels[i][12];
    }
    return out;
}

float Brightness(const Rgb& c) {
    return c[0] + c[1] + c[2];
}

// The carried rolls' payout credits of a journal.
float SavedPayoutCredits(const std::vector<json>& journal, int& count) {
    float total = 0.f;
    for (const json& r : journal)
        if (r.value("source", "") == "gameanalytics" && r.value("type", "") == "resource" &&
            r.value("itemId", "") == "SavedPayout") {
            total += r.value("amount", 0.f);
            ++count;
        }
    return total;
}

TEST(LeavingIslandRunTest, SnapshotAKilledDriveRestoresItsCutGroundAndPaysItsRollsOnceThenLeavingDeletesIt) {
    engine::testing::TempDir dir;
    const Prepared run = Prepare(dir.path(), "snapshot");
    // Killed once the snapshot of the drive past the second star (at most a quarter uncut) is stored.
    bool killed = false;
    int looks = 0;
    mower::e2e::RunOptions first = run.Options();
    first.whileRunning = [&](pid_t pid) {
        if (killed || ++looks % 20 != 0) return;  // the store is read about every 20 ms
        const int uncut = StoredUncut(run.data);
        if (uncut >= 0 && uncut <= 12) {
            kill(pid, SIGKILL);
            killed = true;
        }
    };
    const Launched mowed = mower::e2e::RunMower(run.data, dir.path() / "first.txt", first);
    ASSERT_TRUE(killed) << mowed.log;
    ASSERT_EQ(mowed.signal, SIGKILL);
    float payout = 0.f, cashBefore = 0.f;
    {
        Store store(run.data);
        payout = engine::PlayerPrefs::GetFloat("SavedPayout", 0.f);
        cashBefore = engine::PlayerPrefs::GetFloat("Cash", 0.f);
        EXPECT_EQ(engine::PlayerPrefs::GetInt("LevelStar_0", 0), 2);
    }
    ASSERT_GT(payout, 0.f) << "no rolls were carried at the snapshot";

    // The relaunch's first picture against a fresh install's: the strip cut before the kill is cut
    // ground, brighter than the uncut island beside it in the fresh picture.
    const fs::path shot = dir.path() / "restored.png";
    mower::e2e::RunOptions relaunch{"800",
                                    {"--content-dir", run.content.string(), "--remote-config",
                                     run.remote.string(), "--screenshot", shot.string()}};
    const Launched restored = mower::e2e::RunMower(run.data, dir.path() / "restored.txt", relaunch);
    ASSERT_EQ(restored.exitCode, 0) << restored.output;
    NoUnexpectedErrorFrom(restored);
    int credits = 0;
    EXPECT_FLOAT_EQ(SavedPayoutCredits(restored.journal, credits), payout);
    EXPECT_EQ(credits, 1);
    {
        Store store(run.data);
        EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("Cash", 0.f), cashBefore + payout);
        EXPECT_FALSE(engine::PlayerPrefs::HasKey("SavedPayout"));
        EXPECT_EQ(engine::PlayerPrefs::GetInt("CompleteSave", 0), 1);  // kept until the ship leaves
    }

    engine::testing::TempDir fresh;
    const Prepared control = Prepare(fresh.path(), "snapshot");
    const fs::path controlShot = fresh.path() / "fresh.png";
    mower::e2e::RunOptions freshRun{"800",
                                    {"--content-dir", control.content.string(), "--remote-config",
                                     control.remote.string(), "--screenshot", controlShot.string()}};
    const Launched freshLaunch = mower::e2e::RunMower(control.data, fresh.path() / "fresh.txt", freshRun);
    ASSERT_EQ(freshLaunch.exitCode, 0) << freshLaunch.output;
    auto picture = engine::backend::SpriteLibrary::LoadPng(shot);
    auto freshPicture = engine::backend::SpriteLibrary::LoadPng(controlShot);
    ASSERT_TRUE(picture && freshPicture);
    // The strip runs up the middle of the view from the bridge; its lower part was cut.
    for (float fy : {0.25f, 0.3f, 0.35f}) {
        const Rgb cut = At(*picture, 0.5f, fy), uncut = At(*freshPicture, 0.5f, fy);
        EXPECT_GT(Brightness(cut), Brightness(uncut) + 30.f) << "at " << fy;
        const Rgb beside = At(*picture, 0.35f, fy), besideFresh = At(*freshPicture, 0.35f, fy);
        EXPECT_NEAR(Brightness(beside), Brightness(besideFresh), 15.f) << "beside the strip at " << fy;
    }

    // A third launch pays nothing more; the mower drives into the leave zone, island 1 is picked
    // on the map, and the ship leaving deletes the snapshot.
    const Launched left = mower::e2e::RunMower(run.data, dir.path() / "left.txt",
                                               run.Options(kData / "snapshot" / "relaunch_input.txt"));
    ASSERT_EQ(left.exitCode, 0) << left.output;
    NoUnexpectedErrorFrom(left);
    credits = 0;
    SavedPayoutCredits(left.journal, credits);
    EXPECT_EQ(credits, 0);
    Store store(run.data);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("LevelOnCurrent", -1), 1);
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("Cash", 0.f), cashBefore + payout);
    for (const char* key : {"BeginSave", "CompleteSave", "WorldSaveName", "SavedPayout", "SavedChops"})
        EXPECT_FALSE(engine::PlayerPrefs::HasKey(key)) << key;
}

// bonus ----------------------------------------------------------------------------------------

TEST(LeavingIslandRunTest, BonusTheEntranceOffersTheAreaWatchFindsNoVideoAndNoThanksBringsTheNextIsland) {
    engine::testing::TempDir dir;
    const Prepared run = Prepare(dir.path(), "bonus", [](json& platform) {
        platform["adMediation"]["initialization"] = "succeed";
        platform["adMediation"]["rewarded"]["load"] = "fail";
    });
    const Launched launched = mower::e2e::RunMower(run.data, dir.path() / "output.txt", run.Options());
    ASSERT_EQ(launched.exitCode, 0) << launched.output;
    NoUnexpectedErrorFrom(launched);
    const size_t bonus = launched.LogPosition("Island/e2e_bonus_area");
    ASSERT_NE(bonus, std::string::npos) << launched.log;
    const size_t flyOver = launched.LogPosition("Transition Camera: OpenCameraSlot", bonus);
    ASSERT_NE(flyOver, std::string::npos) << launched.log;
    EXPECT_NE(launched.LogPosition("Island/e2e_bonus_regular", flyOver), std::string::npos) << launched.log;
    // No video played and the area never opened: nothing was paid for it.
    for (const json& r : launched.journal) {
        EXPECT_NE(r.value("name", ""), "ad_video") << r.dump();
        EXPECT_NE(r.value("itemId", ""), "BonusLevel") << r.dump();
    }
    Store store(run.data);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("BonusLevelOn", -1), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("LevelPlayedCounter", -1), 4);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("LevelOnCurrent", -1), 0);
}

TEST(LeavingIslandRunTest, BonusWatchedTheVideoOpensTheAreaItsAnimalsEatAndTheChestPays) {
    engine::testing::TempDir dir;
    const Prepared run = Prepare(dir.path(), "bonus", [](json& platform) {
        platform["adMediation"]["initialization"] = "succeed";
        platform["adMediation"]["rewarded"]["load"] = "succeed";
    });
    // Up the strip and back for two rolls, past both pens, then up to the chest.
    mower::e2e::RunOptions options = run.Options(kData / "bonus" / "watched_input.txt");
    options.frames = "3360";
    const Launched launched = mower::e2e::RunMower(run.data, dir.path() / "output.txt", options);
    ASSERT_EQ(launched.exitCode, 0) << launched.output;
    NoUnexpectedErrorFrom(launched);
    const size_t played = launched.LogPosition("{AD INFO} - Play Video");
    ASSERT_NE(played, std::string::npos) << launched.log;
    // The end's fly-over follows the opening's.
    EXPECT_NE(launched.LogPosition("Transition Camera: OpenCameraSlot", played), std::string::npos)
        << launched.log;
    float cash = 0.f, gems = 0.f;
    for (const json& r : launched.GameAnalytics("resource")) {
        if (r.value("itemId", "") != "BonusLevel") continue;
        (r.value("currency", "") == "Gems" ? gems : cash) += r.value("amount", 0.f);
    }
    EXPECT_FLOAT_EQ(gems, 14.f);
    EXPECT_GT(cash, 0.f);
    Store store(run.data);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("BonusLevelOn", -1), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("LevelPlayedCounter", -1), 3);  // the island is not over
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("Gem", 0.f), 14.f);
}

}  // namespace
