// The game's grass culling kernel over 1M points on the OpenGL renderer (an EGL off-screen
// context; on CI that is Mesa's software renderer, so "GPU" means its compute threads), against
// the same kernel's CPU function on the null backend:
//   BM_CullGpu          reset the counter, one dispatch, read the count back (the wait for the GPU)
//   BM_CullGpuCopyCount the grass's frame: reset, dispatch, counter into indirect arguments on
//                       the GPU, then finish; nothing comes back to the CPU
//   BM_CullGpuReadIds   BM_CullGpu plus reading every visible id back
//   BM_CullCpu          the kernel's CPU function through the same dispatch call, every point
//                       tested (no hints from the renderer's cells)
// The points are stored as the grass stores them (three floats each), and the camera sees about a
// quarter of them, as after the grass's CPU test of its cells.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <epoxy/gl.h>

#include "engine/backend/egl_offscreen.h"
#include "engine/backend/gl_render_backend.h"
#include "engine/core/runtime.h"
#include "engine/render/compute_buffer.h"
#include "engine/render/compute_shader.h"
#include "engine/render/render_system.h"
#include "game/world/instanced_indirect_grass_renderer.h"

namespace {

using namespace engine;

// A runtime drawing with the OpenGL renderer off screen (or the null backend, which runs kernels
// on the CPU), and the game's culling kernel with its buffers.
class Field {
public:
    Field(int count, bool gpu) : count(count) {
        if (gpu) {
            surface = backend::EglOffscreen::Create(64, 64);
            if (!surface) return;
            auto gl = std::make_unique<backend::GlRenderBackend>(surface);
            renderer = gl.get();
            runtime.AddSystem<RenderSystem>(std::move(gl));
        } else {
            runtime.AddSystem<RenderSystem>();
        }
        ready = true;

        std::mt19937 random(1);
        std::uniform_real_distribution<float> x(-60.f, 60.f), z(-40.f, 120.f);
        std::vector<Vector3> points(static_cast<size_t>(count));
        for (Vector3& p : points) p = {x(random), 0.f, z(random)};
        positions = std::make_shared<ComputeBuffer>(count, 12);
        positions->SetData(points);
        visible = std::make_shared<ComputeBuffer>(count, 4, ComputeBufferType::Append);
        arguments = std::make_shared<ComputeBuffer>(1, 20, ComputeBufferType::IndirectArguments);
        arguments->SetData(std::vector<uint32_t>{3, 0, 0, 0, 0});

        // A camera above the field looking down and ahead, seeing up to 125 units.
        Matrix4x4 view =
            glm::lookAt(Vector3(0.f, 30.f, -60.f), Vector3(0.f, 0.f, 40.f), Vector3(0.f, 1.f, 0.f));
        Matrix4x4 projection = glm::perspective(glm::radians(60.f), 9.f / 16.f, 0.3f, 1000.f);

        shader = InstancedIndirectGrassRenderer::CullingShader();
        kernel = shader->FindKernel("CSMain");
        shader->SetBuffer(kernel, "_AllInstancesPosWSBuffer", positions);
        shader->SetBuffer(kernel, "_VisibleInstancesOnlyPosWSIDBuffer", visible);
        shader->SetMatrix("_VPMatrix", projection * view);
        shader->SetFloat("_MaxDrawDistance", 125.f);
        shader->SetInt("_StartOffset", 0);
        shader->SetInt("_RunLength", count);
    }

    bool Ready() const { return ready; }

    void Cull() {
        visible->SetCounterValue(0);
        shader->Dispatch(kernel, (count + 63) / 64, 1, 1);
    }

    Runtime runtime;
    std::shared_ptr<backend::EglOffscreen> surface;
    backend::GlRenderBackend* renderer = nullptr;
    bool ready = false;
    int count;
    std::shared_ptr<ComputeBuffer> positions, visible, arguments;
    std::shared_ptr<ComputeShader> shader;
    int kernel = -1;
};

void Report(benchmark::State& state, Field& field, uint32_t visible) {
    state.counters["points"] = field.count;
    state.counters["visible"] = visible;
    state.counters["gpu_dispatches"] =
        field.renderer ? static_cast<double>(field.renderer->Compute().DeviceDispatches()) : 0.0;
    state.SetItemsProcessed(state.iterations() * field.count);
}

void BM_CullGpu(benchmark::State& state) {
    Field field(static_cast<int>(state.range(0)), true);
    if (!field.Ready() || !field.renderer->SupportsCompute()) {
        state.SkipWithError("no OpenGL 4.3 context");
        return;
    }
    field.Cull();  // builds the program and uploads the points
    uint32_t visible = field.visible->CounterValue();
    for (auto _ : state) {
        field.Cull();
        visible = field.visible->CounterValue();
        benchmark::DoNotOptimize(visible);
    }
    Report(state, field, visible);
}

void BM_CullGpuCopyCount(benchmark::State& state) {
    Field field(static_cast<int>(state.range(0)), true);
    if (!field.Ready() || !field.renderer->SupportsCompute()) {
        state.SkipWithError("no OpenGL 4.3 context");
        return;
    }
    field.Cull();
    for (auto _ : state) {
        field.Cull();
        ComputeBuffer::CopyCount(*field.visible, *field.arguments, 4);
        glFinish();
    }
    std::vector<uint32_t> words(5);
    field.arguments->GetData(words);
    Report(state, field, words[1]);
}

void BM_CullGpuReadIds(benchmark::State& state) {
    Field field(static_cast<int>(state.range(0)), true);
    if (!field.Ready() || !field.renderer->SupportsCompute()) {
        state.SkipWithError("no OpenGL 4.3 context");
        return;
    }
    std::vector<uint32_t> ids;
    for (auto _ : state) {
        field.Cull();
        ids.resize(field.visible->CounterValue());
        field.visible->GetData(ids);
        benchmark::DoNotOptimize(ids.data());
    }
    Report(state, field, static_cast<uint32_t>(ids.size()));
}

void BM_CullCpu(benchmark::State& state) {
    Field field(static_cast<int>(state.range(0)), false);
    uint32_t visible = 0;
    for (auto _ : state) {
        field.Cull();
        visible = field.visible->CounterValue();
        benchmark::DoNotOptimize(visible);
    }
    Report(state, field, visible);
}

constexpr int kMillion = 1 << 20;
BENCHMARK(BM_CullGpu)->Arg(kMillion)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CullGpuCopyCount)->Arg(kMillion)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CullGpuReadIds)->Arg(kMillion)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CullCpu)->Arg(kMillion)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
