// A whole frame of the game on the largest shipped island while the mower cuts: the game scene
// as the game builds it (level flow, cameras, environment themes, snapshot manager, interface,
// pools, sound, ship), the island from its content (ground, blockers, thousands of grass blocks
// as static triggers, the grass renderer) and the mower driving rows across the grass with its
// blade on: steering, ground following, trigger contacts, cuts, progress events, roll drops and
// the renderer's culling, on the null render backend. Frames of 1/60 s.
// Reported: the island's blocks, the blocks cut and rolls dropped during the measurement.
#include <benchmark/benchmark.h>

#include "bench/mowing_rows.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/render_system.h"
#include "game/screens/game_scene_screens.h"
#include "game/world/camera_control.h"
#include "game/world/character_movement_handler.h"
#include "game/world/game_manager.h"
#include "game/world/grass_roll.h"
#include "game/world/grass_section_controller.h"
#include "game/world/island_catalog.h"
#include "game/world/player_controller.h"

namespace {

using engine::Vector3;

constexpr float kFrame = 1.f / 60.f;

class Game {
public:
    Game() {
        engine::Debug::SetEchoToStderr(false);
        std::string pattern = (std::filesystem::temp_directory_path() / "mower-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) data = pattern;
        engine::Application::SetDataRoot(data / "device");
        engine::PlayerPrefs::Open(data / "prefs");
        runtime.AddSystem<engine::RenderSystem>();

        const auto largest = bench_support::MakeLargestIslandCurrent();
        if (!largest) return;
        island = *largest;

        game::RegisterGameScenes(runtime.Scenes());
        runtime.Scenes().LoadScene("scene");
        for (int i = 0; i < 600 && !Ready(); ++i) runtime.Step(kFrame);
        if (!Ready()) return;

        player = PlayerController::Instance.Get();
        rows.Start(*player, island);
        for (int i = 0; i < 10; ++i) Frame();
    }
    ~Game() {
        engine::PlayerPrefs::Close();
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }

    bool Ready() const {
        GameManager* game = GameManager::Instance.Get();
        GrassSectionController* field = GrassSectionController::Instance.Get();
        return game && game->CurrentLevelOn() && PlayerController::Instance && field &&
               field->HasSpawnedBlocks();
    }
    bool Running() const { return player != nullptr; }

    void Frame() {
        rows.Steer();
        runtime.Step(kFrame);
    }

    engine::Runtime runtime;
    std::filesystem::path data;
    IslandDefinition island;
    PlayerController* player = nullptr;
    bench_support::MowingRows rows;
};

void BM_WorldFrameWhileCutting(benchmark::State& state) {
    Game game;
    if (!game.Running()) {
        state.SkipWithError("the game did not reach the island with its mower");
        return;
    }
    GrassSectionController* field = GrassSectionController::Instance.Get();
    const int uncutBefore = field->CurrentIndicators();
    int rolls = 0;
    for (auto _ : state) {
        const int before = GrassRoll::NumGrassOnGround;
        game.Frame();
        rolls += std::max(0, GrassRoll::NumGrassOnGround - before);
    }
    state.counters["blocks"] = static_cast<double>(game.island.field.blocks.size());
    state.counters["cut"] = static_cast<double>(uncutBefore - field->CurrentIndicators());
    state.counters["rolls"] = rolls;
    state.counters["progress"] = field->CurrentLevelProgress();
}

}  // namespace

BENCHMARK(BM_WorldFrameWhileCutting)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
