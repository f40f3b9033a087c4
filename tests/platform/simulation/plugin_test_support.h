#pragma once
// Shared by the simulated plugins' tests: a frame loop stepped by hand and an object that records
// the engine messages a plugin sends it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"

namespace platform::testing {

// Records "method(argument)" for each message it was made to receive.
class MessageRecorder : public engine::Component {
public:
    explicit MessageRecorder(const std::vector<std::string>& methods) {
        for (const auto& m : methods)
            AddMessageHandler(
                m, [this, m](const std::string& argument) { received.push_back(m + "(" + argument + ")"); });
    }
    std::vector<std::string> received;
};

class PluginTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 0.125f;

    PluginTest() {
        engine::Debug::SetEchoToStderr(false);
        runtime = std::make_unique<engine::Runtime>();
    }
    ~PluginTest() override {
        runtime.reset();
        engine::Debug::SetEchoToStderr(true);
    }

    MessageRecorder& Receiver(const std::string& name, const std::vector<std::string>& methods) {
        return *engine::GameObject::Create(name)->AddComponent<MessageRecorder>(methods);
    }
    void Step() { runtime->Step(kFrame); }
    void RunFor(double seconds) {
        const double end = runtime->GetTime().realtimeSinceStartup + seconds;
        while (runtime->GetTime().realtimeSinceStartup < end) Step();
    }

    engine::LogCapture log;
    std::unique_ptr<engine::Runtime> runtime;
};

}  // namespace platform::testing
