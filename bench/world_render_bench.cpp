// A drawn frame of the game on the largest shipped island, with the desktop backend off screen
// (EGL; on CI Mesa's software renderer, so "GPU" means its threads): the game scene as the game
// builds it, the island from its content with its painted ground and grass, the mower driving
// rows across the grass with its blade on, in the middle of the island so the near camera
// frames the mower with grass all around it, the scene drawn by the OpenGL renderer and the
// interface over it, and glFinish, so the frame's GPU work is inside the measurement.
//   BM_WorldRenderFrame/43   an OpenGL 4.3 context: grass culled by the compute kernel, one
//                            indirect draw
//   BM_WorldRenderFrame/33   a 3.3 context: the same cells and runs culled on the CPU, one
//                            instanced draw
// Counters: draw_calls (GL draw calls of the last frame), blades (the island's, padded),
// visible_blades (the last frame's culled count, which the draw takes as its instance count),
// culling_dispatches (its runs of cells).
//   BM_GrassCulling/43 and /33   the grass renderer's culling alone on the same island and
//                            camera: reset the visible list, one dispatch per run of visible
//                            cells, the count into the indirect arguments, and the count read back
//                            (the wait for the GPU on 4.3; free on the CPU path)
#include <benchmark/benchmark.h>

#include "bench/mowing_rows.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include <epoxy/gl.h>

#include "engine/backend/desktop_backend.h"
#include "engine/backend/gl_render_backend.h"
#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/compute_buffer.h"
#include "engine/render/compute_shader.h"
#include "game/screens/game_scene_screens.h"
#include "game/world/camera_control.h"
#include "game/world/character_movement_handler.h"
#include "game/world/game_manager.h"
#include "game/world/grass_section_controller.h"
#include "game/world/instanced_indirect_grass_renderer.h"
#include "game/world/island_catalog.h"
#include "game/world/player_controller.h"

namespace {

using engine::Vector3;

constexpr float kFrame = 1.f / 60.f;

class Game {
public:
    explicit Game(int maxGlVersion) {
        engine::Debug::SetEchoToStderr(false);
        std::string pattern = (std::filesystem::temp_directory_path() / "mower-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) data = pattern;
        engine::Application::SetDataRoot(data / "device");
        engine::PlayerPrefs::Open(data / "prefs");

        engine::backend::DesktopOptions options;
        options.offscreen = true;
        options.width = 360;
        options.height = 640;
        options.audio = false;
        options.maxGlVersion = maxGlVersion;
        backend = engine::backend::DesktopBackend::Create(options);
        if (!backend) return;

        const auto largest = bench_support::MakeLargestIslandCurrent();
        if (!largest) return;
        island = *largest;

        game::RegisterGameScenes(runtime.Scenes());
        runtime.Scenes().LoadScene("scene");
        for (int i = 0; i < 600 && !Ready(); ++i) Step();
        if (!Ready()) return;

        player = PlayerController::Instance.Get();
        rows.Start(*player, island, 0.5f);
        for (int i = 0; i < 10; ++i) Frame();
    }
    ~Game() {
        backend.reset();
        engine::PlayerPrefs::Close();
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }

    bool Ready() const {
        GameManager* game = GameManager::Instance.Get();
        GrassSectionController* field = GrassSectionController::Instance.Get();
        return game && game->CurrentLevelOn() && PlayerController::Instance && field &&
               field->HasSpawnedBlocks() && InstancedIndirectGrassRenderer::Instance;
    }
    bool Running() const { return player != nullptr; }
    engine::backend::GlRenderBackend& Gl() const { return *backend->Renderer(); }

    void Step() {
        runtime.Step(kFrame);
        backend->EndFrame();
        glFinish();
    }

    void Frame() {
        rows.Steer();
        Step();
    }

    engine::Runtime runtime;
    std::unique_ptr<engine::backend::DesktopBackend> backend;
    std::filesystem::path data;
    IslandDefinition island;
    PlayerController* player = nullptr;
    bench_support::MowingRows rows;
};

bool Start(benchmark::State& state, Game& game) {
    if (!game.backend) {
        state.SkipWithError("no off-screen OpenGL context (EGL with Mesa)");
        return false;
    }
    if (!game.Running()) {
        state.SkipWithError("the game did not reach the island with its mower");
        return false;
    }
    if (state.range(0) >= 43 && !game.Gl().SupportsCompute()) {
        state.SkipWithError("no OpenGL 4.3 context");
        return false;
    }
    return true;
}

void BM_WorldRenderFrame(benchmark::State& state) {
    Game game(static_cast<int>(state.range(0)));
    if (!Start(state, game)) return;
    for (auto _ : state) game.Frame();
    const InstancedIndirectGrassRenderer* grass = InstancedIndirectGrassRenderer::Instance.Get();
    state.counters["draw_calls"] = game.Gl().LastDrawCalls();
    state.counters["blades"] = grass ? static_cast<double>(grass->AllInstancesPosWSBuffer()->count()) : 0.0;
    state.counters["visible_blades"] =
        grass ? grass->VisibleInstancesOnlyPosWSIDBuffer()->CounterValue() : 0u;
    state.counters["culling_dispatches"] = grass ? static_cast<double>(grass->LastDispatches().size()) : 0.0;
}

void BM_GrassCulling(benchmark::State& state) {
    Game game(static_cast<int>(state.range(0)));
    if (!Start(state, game)) return;
    InstancedIndirectGrassRenderer* grass = InstancedIndirectGrassRenderer::Instance.Get();
    engine::ComputeShader* shader = grass->cullingComputeShaderBase.get();
    const auto runs = grass->LastDispatches();
    if (!shader || runs.empty()) {
        state.SkipWithError("the camera sees no grass");
        return;
    }
    const auto& visible = grass->VisibleInstancesOnlyPosWSIDBuffer();
    uint32_t count = 0;
    for (auto _ : state) {
        visible->SetCounterValue(0);
        for (const GrassCellGrid::Run& run : runs) {
            shader->SetInt("_StartOffset", run.start);
            shader->SetInt("_RunLength", run.count);
            shader->Dispatch(0, run.groups, 1, 1);
        }
        engine::ComputeBuffer::CopyCount(*visible, *grass->ArgsBuffer(), 4);
        count = visible->CounterValue();
        benchmark::DoNotOptimize(count);
    }
    int tested = 0;
    for (const GrassCellGrid::Run& run : runs) tested += run.count;
    state.counters["dispatches"] = static_cast<double>(runs.size());
    state.counters["tested_blades"] = tested;
    state.counters["visible_blades"] = count;
    state.SetItemsProcessed(state.iterations() * tested);
}

}  // namespace

BENCHMARK(BM_WorldRenderFrame)->Arg(43)->Arg(33)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GrassCulling)->Arg(43)->Arg(33)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_MAIN();
