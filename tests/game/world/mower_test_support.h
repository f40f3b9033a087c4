#pragma once
// The mower tests' world: a frame loop stepped by hand (frames of one physics step, 0.02 s,
// unless a test says otherwise), a fresh preference store, the console captured, a screen of
// 1000 x 2000 pixels, flat ground on layer 3, and a mower built like the authored one: a
// kinematic body, the movement handler, the controller, the per-kind cut counter, the blade and
// the slowdown collider ahead of it on the blade layer. The game's statics are the runtime's, so
// each test starts from their defaults.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator_system.h"
#include "engine/core/application.h"
#include "engine/core/data_assets.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/templates.h"
#include "engine/input/input_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/trail_renderer.h"
#include "game/progression/ad_manager.h"
#include "game/progression/currency_manager.h"
#include "game/progression/upgrade_information.h"
#include "game/progression/world_game_settings_handler.h"
#include "game/world/blade_graphics_controller.h"
#include "game/world/character_movement_handler.h"
#include "game/world/chop_indicator.h"
#include "game/world/grass_chop_counter.h"
#include "game/world/grass_roll.h"
#include "game/world/grass_section_controller.h"
#include "game/world/grass_section_type.h"
#include "game/world/ground_filler.h"
#include "game/world/player_controller.h"
#include "game/world/shredder_dropoff.h"
#include "game/world/world_layers.h"
#include "tests/support/temp_dir.h"

namespace mower_testing {

inline constexpr float kStep = 0.02f;
inline constexpr int kScreenWidth = 1000;
inline constexpr int kScreenHeight = 2000;

// A field of 2 x 2 x 2 grass blocks (static triggers on the grass layer) at the given points, all
// of one kind. `runWithoutPlayer`: the field starts without waiting for a mower.
inline GrassSectionController& MakeGrassField(const std::vector<engine::Vector3>& points, float health,
                                              float value = 2.f, bool runWithoutPlayer = false) {
    engine::Templates::Register("TestBlock", [](engine::GameObject& root) {
        root.SetLayer(WorldLayers::GrassBlock);
        root.AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
        root.AddComponent<ChopIndicator>();
    });
    auto kind = std::make_shared<GrassSectionType>();
    kind->referenceColor = engine::Colors::green;
    kind->health = health;
    kind->value = value;
    engine::GameObject* object = engine::GameObject::Create("Field");
    object->SetActive(false);
    auto* field = object->AddComponent<GrassSectionController>();
    field->runWithoutPlayer = runWithoutPlayer;
    field->allSectionReferences = {kind};
    field->cutableObjectCollider = "TestBlock";
    for (const engine::Vector3& p : points)
        field->allColliderPositions.push_back({p, {2.f, 2.f, 2.f}, 0, {}});
    object->SetActive(true);
    return *field;
}

struct Mower {
    engine::GameObject* root = nullptr;
    PlayerController* player = nullptr;
    CharacterMovementHandler* handler = nullptr;
    engine::Rigidbody* body = nullptr;
    engine::BoxCollider* blade = nullptr;
    engine::BoxCollider* slowdown = nullptr;
};

class MowerTest : public ::testing::Test {
protected:
    MowerTest() {
        engine::Debug::SetEchoToStderr(false);
        engine::PlayerPrefs::Open(prefsDir.path());
        runtime = std::make_unique<engine::Runtime>();
        engine::AnimatorSystem::Install();
        engine::Screen::Set(kScreenWidth, kScreenHeight);
        WorldLayers::ApplyCollisionMatrix();
    }
    ~MowerTest() override {
        runtime.reset();
        engine::PlayerPrefs::Close();
        engine::Debug::SetEchoToStderr(true);
    }

    void Frames(int count, float dt = kStep) {
        for (int i = 0; i < count; ++i) runtime->Step(dt);
    }
    double Now() const { return runtime->GetTime().time; }

    // A solid box on a ground layer whose top is at `top`.
    static engine::GameObject* Ground(const engine::Vector3& centre, const engine::Vector3& size,
                                      int layer = WorldLayers::Ground) {
        engine::GameObject* ground = engine::GameObject::Create("Ground");
        ground->SetLayer(layer);
        ground->transform().SetPosition(centre);
        ground->AddComponent<engine::BoxCollider>(size);
        return ground;
    }

    // An upgrade asset of the type at `level`.
    static std::shared_ptr<UpgradeInformation> Upgrade(UpgradeManager::UpgradeType type, int level) {
        auto upgrade = std::make_shared<UpgradeInformation>(type);
        upgrade->SetCurrentLevel(level);
        return upgrade;
    }

    // The mower at `position`; `author` fills the controller's authored fields before it wakes.
    Mower MakeMower(const engine::Vector3& position = {0.f, 0.f, 0.f},
                    const std::function<void(Mower&)>& author = {}) {
        Mower m;
        m.root = engine::GameObject::Create("Player");
        m.root->SetActive(false);
        m.root->transform().SetPosition(position);
        m.body = m.root->AddComponent<engine::Rigidbody>();
        m.body->SetIsKinematic(true);
        m.handler = m.root->AddComponent<CharacterMovementHandler>();
        m.root->AddComponent<GrassChopCounter>()->grassRollTemplate = "TestRoll";
        auto child = [&](const char* name, const engine::Vector3& at) {
            engine::GameObject* object = engine::GameObject::Create(name);
            object->transform().SetParent(&m.root->transform(), false);
            object->transform().SetLocalPosition(at);
            object->SetLayer(WorldLayers::MowerBlade);
            return object;
        };
        m.blade = child("Blade", {0.f, 1.f, 5.f})
                      ->AddComponent<engine::BoxCollider>(engine::Vector3{6.f, 2.f, 2.f});
        m.blade->SetIsTrigger(true);
        m.slowdown = child("Slowdown", {0.f, 1.f, 8.f})
                         ->AddComponent<engine::BoxCollider>(engine::Vector3{6.f, 2.f, 4.f});
        m.slowdown->SetIsTrigger(true);
        m.player = m.root->AddComponent<PlayerController>();
        m.player->slowDownCollider = m.slowdown;
        if (author) author(m);
        m.root->SetActive(true);
        return m;
    }

    // A cutter template like the authored ones: a red glow (hidden) and a trail.
    static void RegisterCutter(const std::string& name) {
        engine::Templates::Register(name, [](engine::GameObject& root) {
            engine::GameObject* glow = engine::GameObject::Create("RedGlow");
            glow->transform().SetParent(&root.transform(), false);
            glow->SetActive(false);
            auto* graphics = root.AddComponent<BladeGraphicsController>();
            graphics->redGlow = glow;
            graphics->trail = root.AddComponent<engine::TrailRenderer>();
        });
    }

    // A roll: a thrown body with a trigger; its collect and sale motions are the roll's own.
    static void RegisterRoll(const std::string& name = "TestRoll") {
        engine::Templates::Register(name, [](engine::GameObject& root) {
            root.AddComponent<engine::Rigidbody>()->SetUseGravity(false);
            root.AddComponent<engine::SphereCollider>(1.f)->SetIsTrigger(true);
            root.AddComponent<GrassRoll>();
        });
    }
    // A roll object of the given kind index, made as the counter makes them.
    static GrassRoll* MakeRoll(uint8_t grassIndex = 0, const engine::Color& colour = engine::Colors::green) {
        engine::GameObject* object =
            engine::Templates::Instantiate("TestRoll", {0.f, 50.f, 0.f}, engine::Quat::identity);
        GrassRoll* roll = object->GetComponent<GrassRoll>();
        roll->GrassIndex = grassIndex;
        roll->GrassColor = colour;
        roll->RollValue = 5.f;
        return roll;
    }

    // Puts a finger down at `from` and moves it to `to` over the next frames.
    void Drag(engine::Vector2 from, engine::Vector2 to) {
        auto* input = engine::InputSystem::Get();
        input->QueueTouch(0, engine::TouchPhase::Began, from);
        Frames(1);
        input->QueueTouch(0, engine::TouchPhase::Moved, to);
        Frames(1);
    }
    void Release(engine::Vector2 at) {
        engine::InputSystem::Get()->QueueTouch(0, engine::TouchPhase::Ended, at);
        Frames(1);
    }

    engine::testing::TempDir prefsDir;
    engine::LogCapture log;
    std::unique_ptr<engine::Runtime> runtime;
};

}  // namespace mower_testing
