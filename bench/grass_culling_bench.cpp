// The grass renderer's CPU work in one frame over a generated field of 1,000,000 blades: the
// frustum test of every cell, the runs of visible cells and the culling kernel over their blades
// (the null backend runs the kernel on the CPU), then the indirect draw's queueing. The field is
// laid out as the islands lay theirs, blades scattered over 1,000 x 1,000 units in the renderer's
// 50-unit cells. Views, from a square camera looking straight down: the whole field, a quarter
// of it (its footprint, with the kernel's margin, on one quadrant), and none of it (the camera
// turned to the sky).
// Reported: blades, cells in view, dispatches, blades drawn, blades culled per millisecond.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/render_system.h"
#include "game/world/instanced_indirect_grass_renderer.h"

namespace {

using engine::Vector3;

constexpr int kBlades = 1'000'000;
constexpr float kSide = 1000.f;

struct View {
    const char* name;
    Vector3 position;
    Vector3 lookAt;
};

const View kViews[] = {
    {"all", {500.f, 1000.f, 499.f}, {500.f, 0.f, 500.f}},
    {"quarter", {250.f, 394.f, 249.f}, {250.f, 0.f, 250.f}},
    {"none", {500.f, 50.f, 500.f}, {500.f, 1000.f, 501.f}},
};

std::vector<Vector3> Field() {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> along(0.f, kSide);
    std::uniform_real_distribution<float> height(0.f, 0.5f);
    std::vector<Vector3> blades(kBlades);
    for (Vector3& b : blades) b = {along(random), height(random), along(random)};
    return blades;
}

void BM_GrassCulling(benchmark::State& state) {
    engine::Debug::SetEchoToStderr(false);
    engine::Runtime runtime;
    runtime.AddSystem<engine::RenderSystem>();
    const View& view = kViews[state.range(0)];

    engine::GameObject* cameraObject = engine::GameObject::Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    cameraObject->transform().SetPosition(view.position);
    cameraObject->transform().LookAt(view.lookAt);
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->farClipPlane = 5000.f;
    camera->SetAspect(1.f);  // a square view: its footprint on the field is a square

    engine::GameObject* field = engine::GameObject::Create("Field");
    field->SetActive(false);
    auto* grass = field->AddComponent<InstancedIndirectGrassRenderer>();
    grass->allGrassPos = Field();
    grass->instanceMaterialBase =
        std::make_shared<engine::Material>(InstancedIndirectGrassRenderer::kBladeShaderName);
    grass->cullingComputeShaderBase = InstancedIndirectGrassRenderer::CullingShader();
    grass->drawDistance = 5000.f;
    field->SetActive(true);
    runtime.Step(1.f / 60.f);  // the renderer starts and builds its buffers
    grass->SetCam(camera);
    grass->LateUpdate();

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) grass->LateUpdate();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.SetLabel(view.name);
    state.counters["blades"] = static_cast<double>(grass->allGrassPos.size());
    state.counters["cells_seen"] = static_cast<double>(grass->VisibleCellIDList().size());
    state.counters["dispatches"] = static_cast<double>(grass->LastDispatches().size());
    state.counters["drawn"] = grass->VisibleInstancesOnlyPosWSIDBuffer()->CounterValue();
    state.counters["blades_per_ms"] = ms > 0.0 ? static_cast<double>(grass->allGrassPos.size()) *
                                                     static_cast<double>(state.iterations()) / ms
                                               : 0.0;
}

}  // namespace

BENCHMARK(BM_GrassCulling)->ArgName("view")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
