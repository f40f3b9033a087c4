// The whole program: `mower --headless` launched as a player would relaunch it, at the largest
// shipped island, with the framework, the SDK and the interface running as in a real launch, and
// a replayed drag that drives the mower across the grass once the ship has docked. Each run
// starts from the same data directory: one launch made it (the first launch's once-only work),
// then the largest island was made the current level.
//   boot        process start to the load screen's end ("Load Screen Destroyed" on its output)
//   1 frame     process start to exit after one frame
//   3000 frames the same after 3,000 frames of 1/60 s (50 s of game)
//   per frame   (3000 frames - 1 frame) / 2999: the frame's cost, boot and exit taken out
// Wall times, the best of a few runs each. Arguments are accepted and ignored, so bench/run.sh
// can pass Google Benchmark's.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/prefs/player_prefs.h"
#include "game/world/island_catalog.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 3;
constexpr const char* kLongFrames = "3000";
constexpr const char* kLoadScreenEnd = "Load Screen Destroyed";

// Pixels of the 1080 x 1920 screen, y from the top; 54 pixels of drag are full speed. The ship
// docks about 11 s in; then the finger steers up the island, weaving left and right.
std::string Drag() {
    std::string out = "11.0 0 began 540 1400\n11.1 0 moved 540 1346\n";
    double t = 11.1;
    for (int i = 0; t < 49.0; ++i) {
        t += 2.0;
        const int x = i % 2 == 0 ? 528 : 552;
        out += std::to_string(t) + " 0 moved " + std::to_string(x) + " 1346\n";
    }
    out += "49.5 0 ended 540 1346\n";
    return out;
}

struct Run {
    bool ok = false;
    double seconds = 0.0;
    std::optional<double> loadScreenEnd;  // seconds from the start, if it was seen
};

// Runs the program with its output on a pipe, timing the whole run and the load screen's end.
Run Launch(const std::vector<std::string>& args) {
    Run run;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return run;
    }
    std::string pending;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        if (run.loadScreenEnd) continue;
        pending.append(buffer, static_cast<size_t>(n));
        if (pending.find(kLoadScreenEnd) != std::string::npos)
            run.loadScreenEnd = std::chrono::duration<double>(Clock::now() - start).count();
        else if (pending.size() > 4096)
            pending.erase(0, pending.size() - 64);
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

class Workspace {
public:
    Workspace() {
        std::string pattern = (fs::temp_directory_path() / "mower-headless-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) root = pattern;
    }
    ~Workspace() {
        std::error_code ec;
        if (!root.empty()) fs::remove_all(root, ec);
    }
    fs::path root;
};

std::vector<std::string> Arguments(const fs::path& data, const fs::path& drag, const char* frames) {
    return {MOWER_APP_PATH, "--headless",  "--frames", frames,       "--seed", "1",
            "--data-dir",   data.string(), "--input",  drag.string()};
}

}  // namespace

int main() {
    engine::Debug::SetEchoToStderr(false);
    Workspace work;
    if (work.root.empty()) {
        std::fprintf(stderr, "headless_bench: no temporary directory\n");
        return 1;
    }
    const fs::path pristine = work.root / "pristine", data = work.root / "data",
                   drag = work.root / "drag.txt";
    std::ofstream(drag) << Drag();

    // The first launch's once-only work, then the largest island as the current level.
    if (!Launch(Arguments(pristine, drag, "1")).ok) {
        std::fprintf(stderr, "headless_bench: %s did not run\n", MOWER_APP_PATH);
        return 1;
    }
    const IslandCatalog catalog = IslandCatalog::Load(engine::Application::ContentPath() / "islands");
    const auto largest = std::max_element(
        catalog.islands.begin(), catalog.islands.end(),
        [](const auto& a, const auto& b) { return a.field.blocks.size() < b.field.blocks.size(); });
    if (largest == catalog.islands.end()) {
        std::fprintf(stderr, "headless_bench: no islands in the content\n");
        return 1;
    }
    engine::Application::SetDataRoot(pristine);
    engine::PlayerPrefs::Open(engine::Application::PersistentDataPath());
    const int index = static_cast<int>(largest - catalog.islands.begin());
    engine::PlayerPrefs::SetInt("Level", index);
    engine::PlayerPrefs::SetInt("LevelOnCurrent", index);
    engine::PlayerPrefs::Close();

    auto fresh = [&] {
        std::error_code ec;
        fs::remove_all(data, ec);
        fs::copy(pristine, data, fs::copy_options::recursive, ec);
        return !ec;
    };
    double one = 1e9, many = 1e9, boot = 1e9;
    for (int i = 0; i < kRuns; ++i) {
        if (!fresh()) return 1;
        const Run a = Launch(Arguments(data, drag, "1"));
        if (!fresh()) return 1;
        const Run b = Launch(Arguments(data, drag, kLongFrames));
        if (!a.ok || !b.ok || !b.loadScreenEnd) {
            std::fprintf(stderr, "headless_bench: a run failed (%s)\n",
                         !a.ok || !b.ok ? "exit status" : "no load screen end");
            return 1;
        }
        one = std::min(one, a.seconds);
        many = std::min(many, b.seconds);
        boot = std::min(boot, *b.loadScreenEnd);
    }
    std::printf("island %s (%zu blocks), best of %d runs, wall time\n", largest->name.c_str(),
                largest->field.blocks.size(), kRuns);
    std::printf("  boot to the load screen's end %10.1f ms\n", boot * 1e3);
    std::printf("  1 frame                       %10.1f ms\n", one * 1e3);
    std::printf("  %s frames                   %10.1f ms\n", kLongFrames, many * 1e3);
    std::printf("  per frame                     %10.4f ms\n", (many - one) / 2999.0 * 1e3);
    return 0;
}
