// Runs `mower --headless` twice in one fresh data directory, as a player's first and second
// launch, and reads what a run leaves behind: its log, the analytics journal and the preference
// store. Every run is deterministic: a fixed seed, device clock and frame count.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <fcntl.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/prefs/player_prefs.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

// Ten seconds of game at 60 frames a second: the boot, the popup, the load and the docking.
constexpr const char* kFrames = "600";
constexpr auto kRunLimit = std::chrono::seconds(120);

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<nlohmann::json> ReadJournal(const std::filesystem::path& file) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        auto record = nlohmann::json::parse(line, nullptr, false);
        EXPECT_FALSE(record.is_discarded()) << "journal line is not JSON: " << line;
        if (!record.is_discarded()) lines.push_back(std::move(record));
    }
    return lines;
}

// What one run added to the data directory.
struct Launched {
    int exitCode = -1;
    std::string output;                 // stdout and stderr
    std::string log;                    // this run's part of engine.log
    std::vector<nlohmann::json> journal;  // this run's lines of analytics.jsonl

    bool Logged(const std::string& line) const { return log.find(line) != std::string::npos; }
    // Bridge events ("source" "analytics") of this name.
    std::vector<nlohmann::json> Events(const std::string& name) const {
        std::vector<nlohmann::json> out;
        for (const auto& r : journal)
            if (r.value("source", "") == "analytics" && r.value("type", "") == "event" && r.value("name", "") == name)
                out.push_back(r);
        return out;
    }
    // Game-analytics records ("source" "gameanalytics") of this type.
    std::vector<nlohmann::json> GameAnalytics(const std::string& type) const {
        std::vector<nlohmann::json> out;
        for (const auto& r : journal)
            if (r.value("source", "") == "gameanalytics" && r.value("type", "") == type) out.push_back(r);
        return out;
    }
    // Position of the first record matching, or -1.
    int IndexOf(const std::string& source, const std::string& type, const std::string& key,
                const std::string& value) const {
        for (size_t i = 0; i < journal.size(); ++i)
            if (journal[i].value("source", "") == source && journal[i].value("type", "") == type &&
                journal[i].value(key, "") == value)
                return static_cast<int>(i);
        return -1;
    }
};

class LaunchTest : public ::testing::Test {
protected:
    std::filesystem::path Data() const { return dir.path() / "data"; }

    // Runs the program to its end (killed after kRunLimit) and returns what it added.
    Launched Launch() {
        const auto logFile = Data() / "engine.log";
        const auto journalFile = Data() / "analytics.jsonl";
        const std::string logBefore = ReadFile(logFile);
        const size_t journalBefore = ReadJournal(journalFile).size();
        const std::string outFile = (dir.path() / "output.txt").string();
        const std::string data = Data().string();

        std::vector<std::string> args = {MOWER_PROGRAM, "--headless",   "--frames",     kFrames,
                                         "--data-dir",  data,           "--seed",       "7",
                                         "--start-time", "2026-12-25T10:00:00Z"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        pid_t pid = 0;
        Launched run;
        const int spawned = posix_spawn(&pid, MOWER_PROGRAM, &files, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << MOWER_PROGRAM << ": " << std::strerror(spawned);
            return run;
        }
        // A child process: the only way to see it end is to look, for a bounded time.
        const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "mower did not end within " << kRunLimit.count() << " s";
                break;
            }
            const timespec pause{0, 10'000'000};
            nanosleep(&pause, nullptr);
        }
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.output = ReadFile(outFile);
        const std::string logAfter = ReadFile(logFile);
        run.log = logAfter.substr(std::min(logBefore.size(), logAfter.size()));
        auto journal = ReadJournal(journalFile);
        run.journal.assign(journal.begin() + static_cast<std::ptrdiff_t>(std::min(journalBefore, journal.size())),
                           journal.end());
        return run;
    }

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
