// The grass renderer's CPU work in one frame on the largest shipped island: the frustum test of
// every cell, the runs of visible cells and the culling kernel over their blades (the null
// backend runs the kernel on the CPU), then the indirect draw's queueing. Views: the in-game
// camera behind the mower and the far in-game camera, with the island's draw distance, and the
// whole island with an unlimited draw distance (every blade tested).
// Reported: blades on the island, cells in view, dispatches, blades drawn, time per tested blade.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/templates.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "game/world/instanced_indirect_grass_renderer.h"
#include "game/world/island_catalog.h"

namespace {

using engine::Vector3;

struct View {
    Vector3 offset;  // of the camera from the mower
    float drawDistance;
};

// The mower in the middle of the island; the in-game cameras' offsets.
const View kViews[] = {
    {{0.f, 70.f, -60.f}, 125.f},
    {{0.f, 130.f, -120.f}, 125.f},
    {{0.f, 900.f, -300.f}, 100000.f},
};

void BM_GrassCulling(benchmark::State& state) {
    engine::Debug::SetEchoToStderr(false);
    engine::Runtime runtime;
    runtime.AddSystem<engine::RenderSystem>();
    const IslandCatalog catalog = IslandCatalog::Load(engine::Application::ContentPath() / "islands");
    const auto largest = std::max_element(
        catalog.islands.begin(), catalog.islands.end(),
        [](const auto& a, const auto& b) { return a.grassPositions.size() < b.grassPositions.size(); });
    if (largest == catalog.islands.end()) {
        state.SkipWithError("no islands in the content");
        return;
    }
    catalog.RegisterTemplates();
    engine::GameObject* island = engine::Templates::Instantiate(IslandCatalog::TemplateName(largest->name));
    auto* grass = island->GetComponent<InstancedIndirectGrassRenderer>();

    const View& view = kViews[state.range(0)];
    const Vector3 mower(0.f, 0.f, largest->ground.position.z);
    engine::GameObject* cameraObject = engine::GameObject::Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    cameraObject->transform().SetPosition(mower + view.offset);
    cameraObject->transform().LookAt(mower);
    cameraObject->AddComponent<engine::Camera>()->farClipPlane = 5000.f;
    grass->drawDistance = view.drawDistance;
    runtime.Step(1.f / 60.f);  // the renderer starts and builds its buffers

    double tested = 0.0;
    for (auto _ : state) {
        grass->LateUpdate();
        for (const auto& run : grass->LastDispatches()) tested += run.count;
    }
    state.counters["blades"] = static_cast<double>(grass->allGrassPos.size());
    state.counters["cells_seen"] = static_cast<double>(grass->VisibleCellIDList().size());
    state.counters["dispatches"] = static_cast<double>(grass->LastDispatches().size());
    state.counters["drawn"] = grass->VisibleInstancesOnlyPosWSIDBuffer()->CounterValue();
    state.counters["per_tested_blade_ns"] =
        benchmark::Counter(tested, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_GrassCulling)->ArgName("view")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
