// One physics step on an island of grass: tens of thousands of static trigger blocks on a flat
// field (each with a component listening for the mower) and a kinematic mower with three
// colliders (a solid box body, a box blade trigger, a sphere pickup trigger) driving across it
// in rows. Reported: the step time, the grid work per step (static triggers fetched from the
// cells, exact tests run, pairs overlapping) and the time per tested pair.
// Also: a downward ray cast onto the field (the grid walk of a query).
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics.h"

namespace {

using namespace engine;

class Blade : public Component {
public:
    void OnTriggerEnter(Collider&) override { ++cut; }
    int cut = 0;
};

struct Island {
    explicit Island(int blocks) {
        int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(blocks))));
        extent = static_cast<float>(side);
        for (int i = 0; i < blocks; ++i) {
            GameObject* grass = GameObject::Create("grass");
            grass->transform().SetPosition(Vector3(float(i % side) + 0.5f, 0.f, float(i / side) + 0.5f));
            grass->AddComponent<Blade>();
            grass->AddComponent<BoxCollider>(Vector3(0.9f, 0.5f, 0.9f))->SetIsTrigger(true);
        }
        GameObject* root = GameObject::Create("mower");
        mower = root->AddComponent<Rigidbody>();
        mower->SetIsKinematic(true);
        auto part = [&](const char* name, const Vector3& at) {
            GameObject* go = GameObject::Create(name);
            go->transform().SetParent(&root->transform(), false);
            go->transform().SetLocalPosition(at);
            return go;
        };
        part("body", Vector3(0.f, 0.5f, 0.f))->AddComponent<BoxCollider>(Vector3(1.2f, 0.5f, 1.6f));
        part("blade", Vector3(0.f, 0.1f, 0.f))
            ->AddComponent<BoxCollider>(Vector3(1.5f, 0.2f, 1.5f))
            ->SetIsTrigger(true);
        part("pickup", Vector3(0.f, 0.5f, 0.f))->AddComponent<SphereCollider>(2.f)->SetIsTrigger(true);
        world = Physics::World();
        world->FixedStep(0.02f);  // places the field
        // Runs the components' Start (no fixed step at dt 0), so the teardown is linear.
        runtime.Step(0.f);
    }

    // Drives in rows across the field at 5 m/s.
    void Drive() {
        distance += 0.1f;
        float rowLength = extent - 4.f;
        int row = static_cast<int>(distance / rowLength);
        float along = std::fmod(distance, rowLength);
        float x = 2.f + (row % 2 == 0 ? along : rowLength - along);
        float z = 2.f + std::fmod(row * 2.f, extent - 4.f);
        mower->MovePosition(Vector3(x, 0.f, z));
    }

    Runtime runtime;
    PhysicsWorld* world = nullptr;
    Rigidbody* mower = nullptr;
    float extent = 0.f;
    float distance = 0.f;
};

void BM_PhysicsStepMowerOverGrass(benchmark::State& state) {
    Island island(static_cast<int>(state.range(0)));
    double tested = 0, overlapping = 0, candidates = 0;
    for (auto _ : state) {
        island.Drive();
        island.world->FixedStep(0.02f);
        const auto& stats = island.world->LastStepStats();
        tested += stats.narrowTests;
        candidates += stats.gridCandidates;
        overlapping += stats.gridPairs + stats.bulletPairs;
    }
    state.counters["static_triggers"] = island.world->StaticTriggerCount();
    state.counters["bullet_objects"] = island.world->BulletObjectCount();
    state.counters["candidates_per_step"] =
        benchmark::Counter(candidates, benchmark::Counter::kAvgIterations);
    state.counters["pairs_tested_per_step"] = benchmark::Counter(tested, benchmark::Counter::kAvgIterations);
    state.counters["pairs_overlapping_per_step"] =
        benchmark::Counter(overlapping, benchmark::Counter::kAvgIterations);
    state.counters["time_per_tested_pair"] =
        benchmark::Counter(tested, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RaycastDownOntoGrass(benchmark::State& state) {
    Island island(static_cast<int>(state.range(0)));
    float x = 0.f;
    int hits = 0;
    for (auto _ : state) {
        x = std::fmod(x + 0.37f, island.extent - 4.f);
        RaycastHit hit;
        // Slanted, so that it walks a few cells before it reaches the blocks.
        hits +=
            Physics::Raycast(Vector3(x, 20.f, island.extent * 0.5f + 0.3f), Vector3(0.1f, -1.f, 0.f), hit);
    }
    state.counters["hit_ratio"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(BM_PhysicsStepMowerOverGrass)->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaycastDownOntoGrass)->Arg(50000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
