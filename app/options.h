#pragma once
// Command-line options of the `mower` program.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    std::optional<int64_t> frames;  // stop after this many frames
    std::filesystem::path dataDir;
    uint64_t seed = 0;
    bool seedGiven = false;
    std::filesystem::path inputFile;
    double dt = 1.0 / 60.0;  // frame time of headless runs
    std::optional<std::chrono::system_clock::time_point> startTime;
    std::filesystem::path contentDir;
    // A PNG of the last frame (--frames N); headless runs draw it off screen.
    std::filesystem::path screenshotFile;
    // Remote configuration values served by the simulated plugin, in place of platform.json's.
    std::filesystem::path remoteConfigFile;
    bool help = false;
};

struct ParseResult {
    Options options;
    std::string error;  // empty on success
};

ParseResult ParseOptions(const std::vector<std::string>& args);
// What is wrong with the files the options name (--input must be a readable file), empty when
// nothing is; checked before the program starts, like the options themselves.
std::string CheckOptionFiles(const Options& options);
std::string Usage();

// "2026-12-25T10:30:00", with optional fraction and "Z" or "+hh:mm"; without a zone, local time.
std::optional<std::chrono::system_clock::time_point> ParseIsoTime(const std::string& text);

// The user's data directory for the game: $XDG_DATA_HOME/mower, else ~/.local/share/mower.
std::filesystem::path DefaultDataDir();

}  // namespace app
