// One frame of the loop with many components that have an Update, and with many that have none
// (the grass-block case: thousands of components whose per-frame callbacks are skipped).
#include <benchmark/benchmark.h>

#include "engine/core/runtime.h"

namespace {

class Spinner : public engine::Component {
public:
    void Update() override { angle += 1.f; }
    float angle = 0.f;
};

class Idle : public engine::Component {};

template <typename C>
void FrameWithComponents(benchmark::State& state) {
    engine::Runtime runtime;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) engine::GameObject::Create("object")->AddComponent<C>();
    runtime.Step(1.f / 60.f);
    for (auto _ : state) runtime.Step(1.f / 60.f);
    state.counters["components"] = count;
    state.counters["per_component_ns"] =
        benchmark::Counter(static_cast<double>(count),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FrameUpdate(benchmark::State& state) {
    FrameWithComponents<Spinner>(state);
}
void BM_FrameIdle(benchmark::State& state) {
    FrameWithComponents<Idle>(state);
}

}  // namespace

BENCHMARK(BM_FrameUpdate)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameIdle)->Arg(50000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
