// One frame of the physics step (0.02 s) with the game's own mower cutting the game's own grass
// field: the field's blocks are ChopIndicator triggers on the grass layer, made by
// GrassSectionController from a generated layout of 4-unit blocks, and the mower is the authored
// "Player" template (blade, slowdown box, pickup sphere, trailer) driving across it in lanes. Each
// iteration moves the mower one step along its lanes and runs a whole frame, so the cost includes
// the trigger callbacks, the cutting rule, the field's bookkeeping and the deferred destroys of
// cut blocks. When the field is mown bare it is rebuilt, outside the timing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/templates.h"
#include "engine/physics/physics.h"
#include "engine/prefs/player_prefs.h"
#include "game/world/chop_indicator.h"
#include "game/world/grass_section_controller.h"
#include "game/world/mower_template.h"
#include "game/world/player_controller.h"
#include "game/world/world_layers.h"

namespace {

using engine::GameObject;
using engine::Vector3;

constexpr float kBlock = 4.f;
constexpr float kStep = 0.02f;
constexpr float kSpeed = 120.f;  // the mower's top speed at engine level 0
constexpr float kLane = 12.f;    // a little under the blade's width at blade size 0

class Scene {
public:
    explicit Scene(int blocks) : side(static_cast<int>(std::ceil(std::sqrt(static_cast<double>(blocks))))) {
        const auto dir =
            std::filesystem::temp_directory_path() / ("world_physics_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        prefsDir = dir;
        engine::PlayerPrefs::Open(dir);
        engine::Debug::SetEchoToStderr(false);
        WorldLayers::ApplyCollisionMatrix();
        game::RegisterMowerTemplates();
        engine::Templates::Register("BenchBlock", [](GameObject& root) {
            root.SetLayer(WorldLayers::GrassBlock);
            root.AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
            root.AddComponent<ChopIndicator>();
        });
        kind = std::make_shared<GrassSectionType>();
        kind->health = 0.f;
        kind->value = 1.f;
        GameObject* ground = GameObject::Create("Ground");
        ground->SetLayer(WorldLayers::Ground);
        const float extent = static_cast<float>(side) * kBlock;
        ground->transform().SetPosition({extent / 2.f, -1.f, extent / 2.f});
        ground->AddComponent<engine::BoxCollider>(Vector3{extent + 100.f, 2.f, extent + 100.f});
        mower =
            engine::Templates::Instantiate(game::kPlayerTemplate, {0.f, 0.f, -20.f}, engine::Quat::identity);
        BuildField();
    }
    ~Scene() {
        runtime.reset();
        engine::Templates::Clear();
        engine::PlayerPrefs::Close();
        std::error_code ignored;
        std::filesystem::remove_all(prefsDir, ignored);
    }

    void BuildField() {
        if (field) engine::DestroyImmediate(&field->gameObject());
        GameObject* object = GameObject::Create("Field");
        object->SetActive(false);
        field = object->AddComponent<GrassSectionController>();
        field->allSectionReferences = {kind};
        field->cutableObjectCollider = "BenchBlock";
        field->allColliderPositions.reserve(static_cast<size_t>(side) * static_cast<size_t>(side));
        for (int z = 0; z < side; ++z)
            for (int x = 0; x < side; ++x)
                field->allColliderPositions.push_back(
                    {{(static_cast<float>(x) + 0.5f) * kBlock, 1.f, (static_cast<float>(z) + 0.5f) * kBlock},
                     {kBlock, 2.f, kBlock},
                     0,
                     {}});
        object->SetActive(true);
        // The field makes its blocks once the mower exists; then the spawn-time grace passes.
        for (int i = 0; i < 10; ++i) runtime->Step(kStep);
        distance = 0.f;
    }

    // One step along the lanes (back and forth across the field in z); false once past the end.
    bool Drive() {
        distance += kSpeed * kStep;
        const float length = static_cast<float>(side) * kBlock;
        const int lane = static_cast<int>(distance / length);
        const float along = std::fmod(distance, length);
        const float x = (static_cast<float>(lane) + 0.5f) * kLane;
        if (x > length) return false;
        const float z = lane % 2 == 0 ? along : length - along;
        mower->transform().SetPosition({x, 0.f, z - 7.f});
        return true;
    }

    int Uncut() const { return field->CurrentIndicators(); }

    std::unique_ptr<engine::Runtime> runtime = std::make_unique<engine::Runtime>();
    int side;
    std::filesystem::path prefsDir;
    std::shared_ptr<GrassSectionType> kind;
    GameObject* mower = nullptr;
    GrassSectionController* field = nullptr;
    float distance = 0.f;
};

void BM_PhysicsFrameWhileCutting(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    int64_t cut = 0;
    for (auto _ : state) {
        if (!scene.Drive()) {
            state.PauseTiming();
            scene.BuildField();
            scene.Drive();
            state.ResumeTiming();
        }
        const int before = scene.Uncut();
        scene.runtime->Step(kStep);
        cut += before - scene.Uncut();
    }
    const engine::PhysicsWorld::StepStats& stats = engine::Physics::World()->LastStepStats();
    state.counters["blocks"] = static_cast<double>(scene.side) * scene.side;
    state.counters["cuts_per_frame"] =
        benchmark::Counter(static_cast<double>(cut), benchmark::Counter::kAvgIterations);
    state.counters["grid_candidates"] = stats.gridCandidates;
    state.counters["moving_colliders"] = stats.movingColliders;
}
BENCHMARK(BM_PhysicsFrameWhileCutting)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
