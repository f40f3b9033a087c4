#pragma once
// The program's wiring: storage, console, clocks, the frame loop and its stop condition.
#include <memory>

#include <nlohmann/json.hpp>

#include "app/input_replay.h"
#include "app/options.h"

namespace engine {
class Runtime;
namespace backend {
class DesktopBackend;
}
}  // namespace engine

namespace app {

class Program {
public:
    explicit Program(Options options);
    ~Program();

    // Runs until --frames is reached or the game quits; returns the exit code.
    int Run();

    // The file in the data directory a running program holds locked.
    static constexpr const char* kLockFileName = "mower.lock";

private:
    // Everything before the first frame; a non-zero exit code when the program cannot run.
    int Setup();
    int LockDataDirectory();
    void ApplyDeviceSettings();
    void FeedReplay();
    void InstallPlatform();

    Options options;
    std::unique_ptr<engine::Runtime> runtime;
    std::unique_ptr<engine::backend::DesktopBackend> backend;
    ReplayScript replay;
    // content/platform.json, an object (empty when missing or broken).
    nlohmann::json platformSettings = nlohmann::json::object();
    size_t nextReplayEvent = 0;
    int lockFile = -1;
};

}  // namespace app
