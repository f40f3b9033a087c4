// The render model's per-frame CPU costs on the null backend: building and culling a frame of
// many mesh renderers, the CPU grass-culling kernel into an append buffer, and painting a mower's
// stroke into a cut mask.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/render/camera.h"
#include "engine/render/compute_buffer.h"
#include "engine/render/compute_shader.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/paintable_texture.h"
#include "engine/render/render_system.h"

namespace {

using namespace engine;

// Renderers on a square grid, the camera seeing roughly half of them.
void BM_RenderFrame(benchmark::State& state) {
    Runtime runtime;
    RenderSystem& system = runtime.AddSystem<RenderSystem>();
    GameObject* cam = GameObject::Create("Camera");
    cam->transform().SetPosition({0.f, 20.f, 0.f});
    cam->transform().SetEulerAngles({30.f, 0.f, 0.f});
    // The far plane culls nothing here: even at 10000 cubes the grid reaches about 100 units along
    // each axis, so its corners lie some 143 units from the camera. What gets culled is beside or
    // behind the view.
    cam->AddComponent<Camera>()->farClipPlane = 200.f;
    auto mesh = Mesh::CreateCube();
    auto material = std::make_shared<Material>("Standard");
    const int count = static_cast<int>(state.range(0));
    // The root is truncated, so a count that is not a square spills into extra rows: 1000 gives
    // side 31, 961 cubes in the full square and 39 more in rows 31 and 32. Integer division then
    // centres the grid, x running from -30 to 30.
    const int side = static_cast<int>(std::sqrt(static_cast<double>(count)));
    for (int i = 0; i < count; ++i) {
        GameObject* go = GameObject::Create("Block");
        go->transform().SetPosition({static_cast<float>(i % side - side / 2) * 2.f, 0.f,
                                     static_cast<float>(i / side - side / 2) * 2.f});
        go->AddComponent<MeshFilter>()->sharedMesh = mesh;
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
    }
    // One untimed frame, so that first-frame work such as component starts stays out of the
    // measurement.
    runtime.Step(1.f / 60.f);
    for (auto _ : state) runtime.Step(1.f / 60.f);
    state.counters["renderers"] = count;
    // Taken from the last frame alone; nothing in the scene moves, so no average is needed.
    state.counters["drawn"] = system.LastStats().drawCalls;
    state.counters["culled"] = system.LastStats().culled;
}

void BM_CpuCullKernel(benchmark::State& state) {
    Runtime runtime;
    runtime.AddSystem<RenderSystem>();
    const int count = static_cast<int>(state.range(0));
    auto blades = std::make_shared<ComputeBuffer>(count, 16);
    // Room for every index, so the append cannot overflow even if all blades pass the test.
    auto visible = std::make_shared<ComputeBuffer>(count, 4, ComputeBufferType::Append);
    std::vector<Vector4> positions;
    for (int i = 0; i < count; ++i) positions.emplace_back(static_cast<float>(i % 100), 0.f, i / 100, 1.f);
    blades->SetData(positions);
    ComputeShader shader("Bench/Cull");
    int kernel = shader.RegisterKernel("CSCull", {64, 1, 1},
                                       [](const ComputeKernelContext& c, const ComputeThreadId& id) {
                                           // Static, so the name lookup happens on the first
                                           // invocation and not once per blade.
                                           static const int bladesId = Shader::PropertyToID("_Blades"),
                                                            visibleId = Shader::PropertyToID("_Visible");
                                           ComputeBuffer* in = c.GetBuffer(bladesId);
                                           uint32_t i = id.dispatchThreadId.x;
                                           // Dispatch runs whole groups of 64: 50000 blades need
                                           // 782 groups, or 50048 ids, and the last 48 must not
                                           // read past the buffer.
                                           if (i >= static_cast<uint32_t>(in->count())) return;
                                           // x is i % 100, so exactly half the blades pass: 25000
                                           // of 50000.
                                           if (in->As<Vector4>()[i].x < 50.f)
                                               c.GetBuffer(visibleId)->Append(i);
                                       });
    shader.SetBuffer(kernel, "_Blades", blades);
    shader.SetBuffer(kernel, "_Visible", visible);
    for (auto _ : state) {
        // Without this reset the indices of each iteration would pile up on those of the one
        // before and exceed the capacity.
        visible->SetCounterValue(0);
        shader.Dispatch(kernel, (count + 63) / 64, 1, 1);
        benchmark::DoNotOptimize(visible->CounterValue());
    }
    state.counters["blades"] = count;
    // Count times iterations over elapsed time, then inverted: the time for one blade, in seconds.
    state.counters["per_blade_ns"] =
        benchmark::Counter(static_cast<double>(count),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One fixed step of a mower brush crossing a 512 x 512 mask over a 100 m field.
void BM_PaintStroke(benchmark::State& state) {
    Runtime runtime;
    auto* field = GameObject::Create("Field")->AddComponent<PaintableTexture>();
    field->Configure({0.f, 0.f}, {100.f, 100.f}, 512, 512);
    float x = 10.f;
    for (auto _ : state) {
        // A texel is about 0.2 units wide, so each stroke advances roughly 1.5 texels.
        field->PaintStroke({x, 0.f, 50.f}, {x + 0.3f, 0.f, 50.f}, 1.5f, Colors::red);
        // Wraps well inside the field: the furthest stroke ends near 80.6 of 100. The mask is not
        // cleared, so later passes repaint texels already painted.
        x = x > 80.f ? 10.f : x + 0.3f;
    }
}

}  // namespace

BENCHMARK(BM_RenderFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CpuCullKernel)->Arg(50000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintStroke)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
