/*
 * Starts the mower program as a child process and turns the files it leaves behind into values a
 * test can check. RunMower measures the engine log and the journal before the launch, polls the
 * child until it ends, then keeps what lies past those marks. The journal queries work on that
 * kept part, so records of earlier runs in the same data directory stay out of the results. The
 * island and content builders come before a launch: their directory reaches the program through
 * the run's extra arguments.
 */
#include "tests/e2e/mower_run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

// POSIX leaves this declaration to the program; the child inherits the test's environment through
// it.
extern char** environ;

namespace mower::e2e {

namespace {}  // namespace

// A file that is missing or can't be opened reads as an empty string, which lets RunMower measure
// the log of a data directory no run has used yet.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A line that doesn't parse, a blank one included, fails the test without stopping it and is left
// out, so sizes and indices count parsed records, not lines of the file.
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

size_t Launched::UnexpectedErrorPosition(size_t from) const {
    static const std::string offline = "[error] [zelt] Could not fetch queue data after 3 failed attempts.";
    // The search resumes one character past each expected message, so that message is skipped
    // however often it appears and an error after it is still found.
    for (size_t at = log.find("[error]", from); at != std::string::npos; at = log.find("[error]", at + 1))
        if (log.compare(at, offline.size(), offline) != 0) return at;
    return std::string::npos;
}

// Reading through value() with an empty default passes over records that lack a field instead of
// throwing. Matches are copied out in journal order.
std::vector<nlohmann::json> Launched::Events(const std::string& name) const {
    std::vector<nlohmann::json> out;
    for (const auto& r : journal)
        if (r.value("source", "") == "analytics" && r.value("type", "") == "event" &&
            r.value("name", "") == name)
            out.push_back(r);
    return out;
}

std::vector<nlohmann::json> Launched::GameAnalytics(const std::string& type) const {
    std::vector<nlohmann::json> out;
    for (const auto& r : journal)
        if (r.value("source", "") == "gameanalytics" && r.value("type", "") == type) out.push_back(r);
    return out;
}

// An absent field reads as empty here, so an empty `value` also matches records without `key`.
int Launched::IndexOf(const std::string& source, const std::string& type, const std::string& key,
                      const std::string& value) const {
    for (size_t i = 0; i < journal.size(); ++i)
        if (journal[i].value("source", "") == source && journal[i].value("type", "") == type &&
            journal[i].value(key, "") == value)
            return static_cast<int>(i);
    return -1;
}

nlohmann::json GrassIsland(const std::vector<std::pair<int, int>>& blocksXZ, int groundZ,
                           const std::pair<int, int>& groundSize) {
    nlohmann::json blocks = nlohmann::json::array();
    nlohmann::json blades = nlohmann::json::array();
    for (const auto& [x, z] : blocksXZ) {
        // Blocks are nested triples while blades are one flat list: points (0, 20) and (0, 30)
        // give [[0,20,0],[0,30,0]] and [0,20,0,30].
        blocks.push_back({x, z, 0});
        blades.push_back(x);
        blades.push_back(z);
    }
    // Braces holding only name-value pairs become JSON objects and other lists become arrays; the
    // extra pair around the grass kind keeps `kinds` an array with one object.
    return {
        {"environment", "Basic"},
        {"dock", {{"x", 0}}},
        {"ground",
         {{"position", {0, -1, groundZ}},
          {"size", {groundSize.first, groundSize.second}},
          {"thickness", 2},
          {"color", {0.42, 0.64, 0.27}}}},
        {"blockers", nlohmann::json::array()},
        {"grass",
         {{"kinds", {{{"name", "Basic"}, {"color", {0.36, 0.7, 0.25}}, {"value", 1}, {"health", 0}}}},
          {"blockSize", {10, 4, 10}},
          {"blockY", 1},
          {"blocks", blocks},
          {"bladesXZ", blades}}},
    };
}

std::filesystem::path ContentWithOneIsland(const std::filesystem::path& root, const std::string& name,
                                           const nlohmann::json& island) {
    const auto content = root / "content";
    // Without an overwrite option this throws if the files already exist, so a root serves for one
    // call.
    std::filesystem::copy(MOWER_CONTENT_DIR, content, std::filesystem::copy_options::recursive);
    const auto list = content / "islands" / "islands.json";
    nlohmann::json islands = nlohmann::json::parse(ReadFile(list));
    // The braces make a one-element array, not a plain string. Other island files stay in the copy
    // but are no longer listed.
    islands["islands"] = {name};
    std::ofstream(list, std::ios::trunc) << islands.dump(2);
    std::ofstream(content / "islands" / (name + ".json"), std::ios::trunc) << island.dump(2);
    // These runs test no ads: the mediation service never starts, so no ad work shifts their frames.
    const auto platformFile = content / "platform.json";
    nlohmann::json platform = nlohmann::json::parse(ReadFile(platformFile));
    platform["adMediation"]["initialization"] = "silent";
    std::ofstream(platformFile, std::ios::trunc) << platform.dump(2);
    return content;
}

Launched RunMower(const std::filesystem::path& data, const std::filesystem::path& outputFile,
                  const RunOptions& options) {
    const auto logFile = data / "engine.log";
    const auto journalFile = data / "analytics.jsonl";
    // Both marks must be taken before the launch, since a data directory may already hold earlier
    // runs.
    const std::string logBefore = ReadFile(logFile);
    const size_t journalBefore = ReadJournal(journalFile).size();
    const std::string outFile = outputFile.string();

    std::vector<std::string> args = {MOWER_PROGRAM, "--headless", "--frames", options.frames};
    if (options.dataArguments.empty()) {
        args.insert(args.end(), {"--data-dir", data.string()});
    } else {
        args.insert(args.end(), options.dataArguments.begin(), options.dataArguments.end());
    }
    args.insert(args.end(), {"--seed", "7", "--start-time", options.startTime});
    args.insert(args.end(), options.extraArguments.begin(), options.extraArguments.end());
    const bool ownRemote = std::find(args.begin(), args.end(), "--remote-config") != args.end();
    // Runs with their own remote file or their own data arguments are left as they are.
    if (options.interstitialsOff && !ownRemote && options.dataArguments.empty()) {
        nlohmann::json values =
            nlohmann::json::parse(ReadFile(std::filesystem::path(MOWER_CONTENT_DIR) / "remote_config.json"));
        values["interstitials_active"] = "false";
        const auto file = outputFile.parent_path() / "remote_config.no_interstitials.json";
        std::ofstream(file) << values.dump();
        args.insert(args.end(), {"--remote-config", file.string()});
    }
    std::vector<char*> argv;
    // These pointers refer to the strings in `args`, which must not change or go away before the
    // spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Order matters: descriptor 1 must already be the output file when 2 is made a duplicate of
    // it.
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    pid_t pid = 0;
    Launched run;
    const int spawned = posix_spawn(&pid, MOWER_PROGRAM, &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    // posix_spawn returns the error number itself, hence strerror on the result. The caller then
    // gets the default record, with exit code -1 and no signal.
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << MOWER_PROGRAM << ": " << std::strerror(spawned);
        return run;
    }
    // A child process: the only way to see it end is to look, for a bounded time.
    const auto deadline = std::chrono::steady_clock::now() + options.limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // This blocking wait reaps the killed child and fills `status` for the decoding below.
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "mower did not end within " << options.limit.count() << " s";
            break;
        }
        // The child hasn't been reaped at this point, so its id still belongs to it and the
        // callback can signal it.
        if (options.whileRunning) options.whileRunning(pid);
        const timespec pause{0, options.whileRunning ? 1'000'000 : 10'000'000};
        nanosleep(&pause, nullptr);
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    run.output = ReadFile(outFile);
    const std::string logAfter = ReadFile(logFile);
    // With 500 bytes before and 800 after, the last 300 are kept. If the log shrank to 200, the
    // cut falls at 200 and gives an empty string, where substr(500) would throw.
    run.log = logAfter.substr(std::min(logBefore.size(), logAfter.size()));
    auto journal = ReadJournal(journalFile);
    // The same clamp keeps the start iterator within a journal that has become shorter.
    run.journal.assign(journal.begin() + static_cast<std::ptrdiff_t>(std::min(journalBefore, journal.size())),
                       journal.end());
    return run;
}

}  // namespace mower::e2e
