#pragma once
// Runs the built `mower` program headless in a data directory and reads what the run left
// behind there: its part of the log and of the analytics journal. Every run is deterministic: a
// fixed seed, device clock and frame count.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace mower::e2e {

std::string ReadFile(const std::filesystem::path& file);
std::vector<nlohmann::json> ReadJournal(const std::filesystem::path& file);

// What one run added to the data directory.
struct Launched {
    int exitCode = -1;                    // -1 when ended by a signal
    int signal = 0;                       // the signal that ended it, if one did
    std::string output;                   // stdout and stderr
    std::string log;                      // this run's part of engine.log
    std::vector<nlohmann::json> journal;  // this run's lines of analytics.jsonl

    bool Logged(const std::string& line) const { return log.find(line) != std::string::npos; }
    // Position of `line` in the log, or npos.
    size_t LogPosition(const std::string& line, size_t from = 0) const { return log.find(line, from); }
    // Position of the first "[error]" line from `from` on, or npos. The shipped content is
    // offline: the promotion server's one error line after its last attempt is expected.
    size_t UnexpectedErrorPosition(size_t from = 0) const;
    // Bridge events ("source" "analytics") of this name.
    std::vector<nlohmann::json> Events(const std::string& name) const;
    // Game-analytics records ("source" "gameanalytics") of this type.
    std::vector<nlohmann::json> GameAnalytics(const std::string& type) const;
    // Position of the first record matching, or -1.
    int IndexOf(const std::string& source, const std::string& type, const std::string& key,
                const std::string& value) const;
};

struct RunOptions {
    RunOptions() = default;
    RunOptions(std::string frames, std::vector<std::string> extraArguments = {})
        : frames(std::move(frames)), extraArguments(std::move(extraArguments)) {}

    std::string frames = "600";
    std::vector<std::string> extraArguments;  // e.g. --content-dir, --input
    // Called about every millisecond while the program runs, with its process id (to signal it,
    // say); absent, the run is looked at every 10 ms.
    std::function<void(pid_t)> whileRunning;
    // In place of --data-dir `data` (which then only says where the log and journal are read).
    std::vector<std::string> dataArguments;
    // The device clock at launch.
    std::string startTime = "2026-12-25T10:00:00Z";
    // How long the run may take before it is killed and failed.
    std::chrono::seconds limit{120};
    // A run that does not test ads gets the shipped remote values with interstitials off, so
    // that no interstitial stops its mower; a run with --remote-config of its own keeps it.
    bool interstitialsOff = true;
};

// A test island docked at x 0: a ground of `groundSize` (x, z) centred at z `groundZ` and one
// kind of grass (value 1, health 0) in 10-unit blocks at the (x, z) points given, one blade each.
nlohmann::json GrassIsland(const std::vector<std::pair<int, int>>& blocksXZ, int groundZ,
                           const std::pair<int, int>& groundSize);

// A copy of the shipped content under `root`/content whose island list is the one island
// `name` described by `island`, with the mediation service silent; returns the copy's directory.
std::filesystem::path ContentWithOneIsland(const std::filesystem::path& root, const std::string& name,
                                           const nlohmann::json& island);

// Runs the program with --headless, --frames, --data-dir `data`, --seed 7 and the device clock at
// 2026-12-25T10:00:00Z, to its end (killed after the options' limit), and returns what it added.
Launched RunMower(const std::filesystem::path& data, const std::filesystem::path& outputFile,
                  const RunOptions& options = {});

}  // namespace mower::e2e
