#pragma once
// Shared by the tween tests: a frame loop stepped by hand, the console captured, an object to
// move, and a clock of the frames stepped so far for "what happened when" journals.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/tween/tween_manager.h"
#include "engine/tween/tweens.h"

namespace engine::testing {

class TweenTest : public ::testing::Test {
protected:
    TweenTest() {
        Debug::SetEchoToStderr(false);
        runtime = std::make_unique<Runtime>();
        // Big steps reach the tweens whole instead of being cut to a third of a second.
        runtime->MutableTime().maximumDeltaTime = 1000.f;
        go = GameObject::Create("mover");
    }
    ~TweenTest() override {
        runtime.reset();
        Debug::SetEchoToStderr(true);
    }

    void Step(float dt) {
        runtime->Step(dt);
        ++frames;
    }
    void Steps(int n, float dt) {
        for (int i = 0; i < n; ++i) Step(dt);
    }
    TweenManager& Manager() { return *TweenManager::Get(); }

    // Journal lines as "what@frame".
    void Note(const std::string& what) { journal.push_back(what + "@" + std::to_string(frames + 1)); }
    std::function<void()> Noting(std::string what) {
        return [this, what] { Note(what); };
    }

    LogCapture log;
    std::unique_ptr<Runtime> runtime;
    GameObject* go = nullptr;
    int frames = 0;  // frames stepped; a callback inside frame n notes "@n"
    std::vector<std::string> journal;
};

}  // namespace engine::testing
