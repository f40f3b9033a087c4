// One frame of the physics step (0.02 s) with the game's own mower cutting the game's own grass
// field: the field's blocks are ChopIndicator triggers on the grass layer, made by
// GrassSectionController from the blocks of a generated island (tools/islands' bench catalog,
// made by the bench build, never shipped: about 10,000 and 50,000 blocks), and the mower is the
// authored "Player" template (blade, slowdown box, pickup sphere, trailer) driving across it in
// lanes. Every block is cut at the first touch, so the mower cuts several each frame. Each
// iteration moves the mower one step along its lanes and runs a whole frame, so the cost includes
// the trigger callbacks, the cutting rule, the field's bookkeeping and the deferred destroys of
// cut blocks. When the field is mown bare it is rebuilt, outside the timing.
#include <benchmark/benchmark.h>

#include <algorithm>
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
#include "game/world/island_catalog.h"
#include "game/world/mower_template.h"
#include "game/world/player_controller.h"
#include "game/world/world_layers.h"

namespace {

using engine::GameObject;
using engine::Vector3;

constexpr float kStep = 0.02f;
// A large blade (five times the base size, 50 units wide and 15 deep: a late upgrade with the
// big-blade power-up) at three times the base top speed, so several 10-unit blocks go each frame;
// a step (7.2 units) stays shorter than the blade is deep, so no block is passed over.
constexpr float kBladeScale = 5.f;
constexpr float kSpeed = 360.f;
constexpr float kLane = 48.f;  // a little under the blade's width

const IslandCatalog& BenchIslands() {
    static const IslandCatalog catalog = IslandCatalog::Load(MOWER_BENCH_ISLANDS);
    return catalog;
}

class Scene {
public:
    explicit Scene(const IslandDefinition& island) : blocks(island.field.blocks) {
        for (auto& block : blocks) block.referenceSectionTypeIndex = 0;
        for (const auto& block : blocks) {
            minX = std::min(minX, block.worldPosition.x);
            maxX = std::max(maxX, block.worldPosition.x);
            minZ = std::min(minZ, block.worldPosition.z);
            maxZ = std::max(maxZ, block.worldPosition.z);
        }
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
        ground->transform().SetPosition({(minX + maxX) / 2.f, -1.f, (minZ + maxZ) / 2.f});
        ground->AddComponent<engine::BoxCollider>(Vector3{maxX - minX + 100.f, 2.f, maxZ - minZ + 100.f});
        mower = engine::Templates::Instantiate(game::kPlayerTemplate, {minX, 0.f, minZ - 20.f},
                                               engine::Quat::identity);
        BuildField();
        // After the mower's start, which sizes the blade from its upgrade level.
        if (PlayerController* player = mower->GetComponent<PlayerController>())
            if (GameObject* scaler = player->bladeScaler.Get())
                scaler->transform().SetLocalScale(Vector3(kBladeScale));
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
        field->allColliderPositions = blocks;
        object->SetActive(true);
        // The field makes its blocks once the mower exists; then the spawn-time grace passes.
        for (int i = 0; i < 10; ++i) runtime->Step(kStep);
        distance = 0.f;
    }

    // One step along the lanes (back and forth across the field in z); false once past the end.
    bool Drive() {
        distance += kSpeed * kStep;
        const float length = maxZ - minZ + 20.f;
        const int lane = static_cast<int>(distance / length);
        const float along = std::fmod(distance, length);
        const float x = minX + (static_cast<float>(lane) + 0.5f) * kLane;
        if (x > maxX + kLane) return false;
        const float z = minZ - 10.f + (lane % 2 == 0 ? along : length - along);
        mower->transform().SetPosition({x, 0.f, z - 7.f});
        return true;
    }

    int Uncut() const { return field->CurrentIndicators(); }

    std::unique_ptr<engine::Runtime> runtime = std::make_unique<engine::Runtime>();
    std::vector<GrassSectionController::ColliderPositionDetails> blocks;
    float minX = 1e30f, maxX = -1e30f, minZ = 1e30f, maxZ = -1e30f;
    std::filesystem::path prefsDir;
    std::shared_ptr<GrassSectionType> kind;
    GameObject* mower = nullptr;
    GrassSectionController* field = nullptr;
    float distance = 0.f;
};

void BM_PhysicsFrameWhileCutting(benchmark::State& state) {
    const auto& islands = BenchIslands().islands;
    const size_t which = static_cast<size_t>(state.range(0));
    if (which >= islands.size() || islands[which].field.blocks.empty()) {
        state.SkipWithError("the bench islands are missing (made by the bench build)");
        return;
    }
    state.SetLabel(islands[which].name);
    Scene scene(islands[which]);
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
    state.counters["blocks"] = static_cast<double>(scene.blocks.size());
    state.counters["cuts_per_frame"] =
        benchmark::Counter(static_cast<double>(cut), benchmark::Counter::kAvgIterations);
    state.counters["grid_candidates"] = stats.gridCandidates;
    state.counters["moving_colliders"] = stats.movingColliders;
}
// The islands of the bench catalog: bench_10k, bench_50k.
BENCHMARK(BM_PhysicsFrameWhileCutting)->ArgName("island")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
