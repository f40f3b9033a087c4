#pragma once
// Timed touches read from a text file, so a session can be reproduced exactly. One event per
// line: seconds since start, finger id, phase (began, moved, stationary, ended), x and y in
// pixels of the 1080 x 1920 portrait screen, y from the top. Blank lines and lines starting
// with '#' are skipped.
#include <filesystem>
#include <string>
#include <vector>

namespace app {

enum class ReplayPhase { Began, Moved, Stationary, Ended };

struct ReplayEvent {
    double seconds;
    int finger;
    ReplayPhase phase;
    float x, y;
};

struct ReplayScript {
    std::vector<ReplayEvent> events;  // in time order
    std::vector<std::string> errors;  // "line N: why" for every line that was skipped
};

ReplayScript ParseReplay(const std::string& text);
ReplayScript LoadReplay(const std::filesystem::path& file);

}  // namespace app
