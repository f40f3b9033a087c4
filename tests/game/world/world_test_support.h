#pragma once
// The world tests' phone: the SDK tests' device (temporary data and content, the framework with a
// scripted consent service, every simulated plugin at zero latency, frames of exactly 0.125 s)
// plus a game scene built by hand and islands registered as templates; the world's statics are the
// runtime's, so each test starts from their defaults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/localization.h"
#include "engine/core/scene.h"
#include "engine/core/templates.h"
#include "engine/render/render_settings.h"
#include "game/progression/ad_manager.h"
#include "game/world/game_manager.h"
#include "game/world/game_save_manager.h"
#include "game/world/instanced_indirect_grass_renderer.h"
#include "game/world/player_controller.h"
#include "game/world/player_ship_control.h"
#include "game/world/scene_load_manager.h"
#include "tests/sdk/sdk_test_support.h"

namespace world_testing {

using Status = PlayerShipControl::CurrentMovementStatus;
using Tag = WorldEnvironmentManager::WorldEnvironmentTag;

class WorldTest : public sdk_testing::SdkTest {
protected:
    // An island template whose root stands at `x`; with grass (a renderer) unless told otherwise.
    static void RegisterIsland(const std::string& name, float x = 0.f, bool grass = true) {
        engine::Templates::Register(name, [x, grass](engine::GameObject& root) {
            root.transform().SetPosition({x, 0.f, 0.f});
            if (grass) root.AddComponent<InstancedIndirectGrassRenderer>()->allGrassPos = {{x, 0.f, 800.f}};
        });
    }

    // A mower with its movement handler.
    static void RegisterPlayer(const std::string& name = "Player") {
        engine::Templates::Register(name, [](engine::GameObject& root) {
            root.AddComponent<CharacterMovementHandler>();
            root.AddComponent<PlayerController>();
        });
    }

    // The game scene's level manager with islands "A" and "B" (themes as given) and bonus "Bonus".
    GameManager& MakeGameManager(Tag first = Tag::Basic, Tag second = Tag::Basic) {
        RegisterIsland("A");
        RegisterIsland("B");
        RegisterIsland("Bonus");
        auto* game = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
        game->allLevels = {{first, "A"}, {second, "B"}};
        game->bonusLevels = {"Bonus"};
        return *game;
    }

    static ADManager& MakeAdManager() {
        return *engine::GameObject::Create("ADManager")->AddComponent<ADManager>();
    }

    // The first active object spawned from a template of this name.
    static engine::GameObject* Spawned(const std::string& name) { return engine::GameObject::Find(name); }

    void Steps(int frames) {
        for (int i = 0; i < frames; ++i) Step();
    }
};

}  // namespace world_testing
