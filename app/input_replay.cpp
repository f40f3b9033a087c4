#include "app/input_replay.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace app {
namespace {
constexpr float kScreenWidth = 1080.f;
constexpr float kScreenHeight = 1920.f;
}  // namespace

ReplayScript ParseReplay(const std::string& text) {
    ReplayScript script;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream fields(line);
        ReplayEvent e{};
        std::string phase, rest;
        if (!(fields >> e.seconds >> e.finger >> phase >> e.x >> e.y) || (fields >> rest)) {
            script.errors.push_back("line " + std::to_string(number) +
                                    ": expected 'seconds finger phase x y'");
            continue;
        }
        if (phase == "began")
            e.phase = ReplayPhase::Began;
        else if (phase == "moved")
            e.phase = ReplayPhase::Moved;
        else if (phase == "stationary")
            e.phase = ReplayPhase::Stationary;
        else if (phase == "ended")
            e.phase = ReplayPhase::Ended;
        else {
            script.errors.push_back("line " + std::to_string(number) + ": unknown phase '" + phase + "'");
            continue;
        }
        if (!std::isfinite(e.seconds) || e.seconds < 0 || e.finger < 0 || e.finger > 9 ||
            !std::isfinite(e.x) || !std::isfinite(e.y)) {
            script.errors.push_back("line " + std::to_string(number) +
                                    ": time, finger or position out of range");
            continue;
        }
        // Past the screen by more than its own size is no touch a phone reports; such values
        // (3.4e38, say) would carry the mower off to infinity.
        if (e.x < -kScreenWidth || e.x > 2 * kScreenWidth || e.y < -kScreenHeight ||
            e.y > 2 * kScreenHeight) {
            script.errors.push_back("line " + std::to_string(number) +
                                    ": position outside the screen by more than the screen's size");
            continue;
        }
        script.events.push_back(e);
    }
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const ReplayEvent& a, const ReplayEvent& b) { return a.seconds < b.seconds; });
    return script;
}

ReplayScript LoadReplay(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        ReplayScript script;
        script.errors.push_back("cannot read " + file.string());
        return script;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseReplay(text.str());
}

}  // namespace app
