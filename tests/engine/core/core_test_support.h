#pragma once
// Shared by the engine core tests: a fixture that owns a frame loop and captures the console,
// and a probe component that writes every callback it receives into a journal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/debug.h"
#include "engine/core/runtime.h"

namespace engine::testing {

// The callbacks seen, in order, as "name.Callback".
struct Journal {
    std::vector<std::string> lines;
    void Add(std::string line) { lines.push_back(std::move(line)); }
    void Clear() { lines.clear(); }
    // The lines that start with `prefix`, in order.
    std::vector<std::string> Only(const std::string& prefix) const {
        std::vector<std::string> out;
        for (auto& l : lines)
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
    int Count(const std::string& line) const {
        int n = 0;
        for (auto& l : lines) n += l == line;
        return n;
    }
};

// Records each callback; a test hooks behaviour into a callback through the matching `on...`.
class Probe : public Component {
public:
    Probe(Journal& journal, std::string label) : journal(&journal), label(std::move(label)) {}

    std::function<void(Probe&)> onAwake, onEnable, onStart, onFixedUpdate, onUpdate, onLateUpdate, onDisable,
        onDestroy;

    void Awake() override { Record("Awake", onAwake); }
    void OnEnable() override { Record("OnEnable", onEnable); }
    void Start() override { Record("Start", onStart); }
    void FixedUpdate() override { Record("FixedUpdate", onFixedUpdate); }
    void Update() override { Record("Update", onUpdate); }
    void LateUpdate() override { Record("LateUpdate", onLateUpdate); }
    void OnDisable() override { Record("OnDisable", onDisable); }
    void OnDestroy() override { Record("OnDestroy", onDestroy); }

    const std::string& Label() const { return label; }

private:
    void Record(const char* what, const std::function<void(Probe&)>& hook) {
        journal->Add(label + "." + what);
        if (hook) hook(*this);
    }
    Journal* journal;
    std::string label;
};

// A component with no callbacks of its own, for routines and handlers.
class Host : public Component {};

// Counts live instances, so a test sees whether a coroutine frame's locals were destroyed.
struct LiveCounter {
    explicit LiveCounter(int& count) : count(&count) { ++*this->count; }
    LiveCounter(const LiveCounter&) = delete;
    LiveCounter& operator=(const LiveCounter&) = delete;
    ~LiveCounter() { --*count; }
    int* count;
};

class RuntimeTest : public ::testing::Test {
protected:
    RuntimeTest() {
        Debug::SetEchoToStderr(false);
        runtime = std::make_unique<Runtime>();
    }
    ~RuntimeTest() override {
        runtime.reset();
        Debug::SetEchoToStderr(true);
    }

    void Step(float dt = 0.02f) { runtime->Step(dt); }
    void Steps(int frames, float dt = 0.02f) {
        for (int i = 0; i < frames; ++i) runtime->Step(dt);
    }

    LogCapture log;
    std::unique_ptr<Runtime> runtime;
    Journal journal;
};

}  // namespace engine::testing
