/*
 * Gives each test a fresh runtime holding one game object, which the test moves on by handing
 * frame deltas to Step. The animator plays the controller from MowerController; when an animation
 * event reaches the sink, its handler appends a line to a journal and then calls onEvent, so a
 * test can act from inside the delivery. The fixture registers no handlers itself, so Listen has
 * to be called before the step whose events a test wants to see.
 */
#pragma once
// Shared by the animator tests: a frame loop stepped by hand, the console captured, a
// controller like the mower's (idle, a looping drive, a one-shot cut), and an object with an
// animator and a component that journals the animation events it receives.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/anim/animator_system.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"

namespace engine::testing {

// Receives animation events by name and writes "function(argument)@state-time" lines.
class EventSink : public Component {
public:
    // The state name is read at delivery, so an event of a blend's incoming state is tagged with
    // the source, which is still current. The journal must outlive the handler, which keeps a bare
    // pointer to it.
    void Listen(const std::string& function, std::vector<std::string>* journal) {
        AddMessageHandler(function, [this, function, journal](const std::string& argument) {
            auto* animator = GetComponent<Animator>();
            std::string line = function + "(" + argument + ")";
            if (animator) line += "@" + animator->GetCurrentStateInfo().name;
            journal->push_back(line);
            // Called after the line is written, so an event stays recorded even if the callback
            // destroys the object or switches its state.
            if (onEvent) onEvent(function);
        });
    }
    std::function<void(const std::string&)> onEvent;
};

inline std::shared_ptr<RuntimeAnimatorController> MowerController() {
    auto c = std::make_shared<RuntimeAnimatorController>("Mower");
    c->AddParameter("Speed", AnimatorControllerParameterType::Float).defaultFloat = 0.f;
    c->AddParameter("Gear", AnimatorControllerParameterType::Int).defaultInt = 1;
    c->AddParameter("Full", AnimatorControllerParameterType::Bool);
    c->AddParameter("Cut", AnimatorControllerParameterType::Trigger);
    c->AddState("Idle", 2.f, true);
    c->AddState("Drive", 1.f, true)
        .AddEvent(0.f, "Wheel", "left")
        .AddEvent(0.5f, "Wheel", "right")
        .AddEvent(1.f, "Lap");
    c->AddState("Cut", 0.5f, false).AddEvent(0.25f, "Blade", "hit");
    c->FindState("Cut")->clip = "mower_cut";
    c->SetDefaultState("Idle");
    // Both speed comparisons are strict: at exactly 0.1 neither this transition nor the one back
    // fires.
    c->AddTransition("Idle", "Drive").When("Speed", AnimatorConditionMode::Greater, 0.1f);
    c->AddTransition("Drive", "Idle").When("Speed", AnimatorConditionMode::Less, 0.1f);
    c->AddAnyStateTransition("Cut").When("Cut", AnimatorConditionMode::If);
    c->AddTransition("Cut", "Idle").ExitTime(1.f);
    return c;
}

class AnimatorTest : public ::testing::Test {
protected:
    AnimatorTest() {
        Debug::SetEchoToStderr(false);
        runtime = std::make_unique<Runtime>();
        // Raised so that a single step of several seconds reaches the animator whole instead of
        // being capped.
        runtime->MutableTime().maximumDeltaTime = 1000.f;
        go = GameObject::Create("mower");
        animator = go->AddComponent<Animator>(MowerController());
        sink = go->AddComponent<EventSink>();
    }
    // The runtime goes first, while the log, the journal and the muted echo are still in place for
    // whatever its shutdown does.
    ~AnimatorTest() override {
        runtime.reset();
        Debug::SetEchoToStderr(true);
    }

    void Step(float dt) { runtime->Step(dt); }
    void Steps(int n, float dt) {
        for (int i = 0; i < n; ++i) Step(dt);
    }
    std::string State() const { return animator->GetCurrentStateInfo().name; }

    // Being a member, it is constructed before the constructor body runs and so captures from the
    // creation of the runtime on.
    LogCapture log;
    std::unique_ptr<Runtime> runtime;
    GameObject* go = nullptr;
    Animator* animator = nullptr;
    EventSink* sink = nullptr;
    std::vector<std::string> journal;
};

}  // namespace engine::testing
