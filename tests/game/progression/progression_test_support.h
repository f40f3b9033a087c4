#pragma once
// A frame loop stepped by hand, a fresh preference store and the console captured; the game's
// switches and the haptics are the runtime's, so each test starts from their defaults.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/animator_controller.h"
#include "engine/anim/animator_system.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/templates.h"
#include "engine/prefs/player_prefs.h"
#include "game/progression/ad_manager.h"
#include "game/progression/haptic_manager.h"
#include "game/progression/world_game_settings_handler.h"
#include "platform/haptics/haptics.h"
#include "tests/support/temp_dir.h"

namespace progression::testing {

class ProgressionTest : public ::testing::Test {
protected:
    ProgressionTest() {
        engine::Debug::SetEchoToStderr(false);
        engine::PlayerPrefs::Open(prefsDir.path());
        runtime = std::make_unique<engine::Runtime>();
        engine::AnimatorSystem::Install();
    }
    ~ProgressionTest() override {
        runtime.reset();
        engine::PlayerPrefs::Close();
        engine::Debug::SetEchoToStderr(true);
    }

    // A new frame loop, for tests that need the scene empty of what the fixture built.
    void RestartRuntime() {
        runtime.reset();
        runtime = std::make_unique<engine::Runtime>();
        engine::AnimatorSystem::Install();
    }

    void Frames(int count, float dt) {
        for (int i = 0; i < count; ++i) runtime->Step(dt);
    }
    double Now() const { return runtime->GetTime().time; }

    // An inactive object, so authored fields can be filled before its components wake.
    static engine::GameObject* Dormant(const std::string& name) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->SetActive(false);
        return go;
    }

    engine::testing::TempDir prefsDir;
    engine::LogCapture log;
    std::unique_ptr<engine::Runtime> runtime;
};

// A controller with the named triggers and bools and one idle state.
inline std::shared_ptr<engine::RuntimeAnimatorController> ParameterController(
    std::initializer_list<const char*> triggers, std::initializer_list<const char*> bools = {}) {
    auto c = std::make_shared<engine::RuntimeAnimatorController>("Parameters");
    for (const char* t : triggers) c->AddParameter(t, engine::AnimatorControllerParameterType::Trigger);
    for (const char* b : bools) c->AddParameter(b, engine::AnimatorControllerParameterType::Bool);
    c->AddState("Idle", 1.f, true);
    return c;
}

}  // namespace progression::testing
