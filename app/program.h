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

private:
    void Setup();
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
};

}  // namespace app
