// Animation events: once per pass of their time, in order, also when one step passes over
// several loops or leaves a state at its exit time; handlers that destroy or deactivate the
// object, switch its state or destroy other animators.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/runtime.h"
#include "tests/engine/anim/anim_test_support.h"

namespace engine {
namespace {

using testing::AnimatorTest;
using ::testing::ElementsAre;

class AnimationEventTest : public AnimatorTest {
protected:
    // Covers the three event names MowerController uses. Tests that bring their own controller
    // reuse these names so that their events land in the same journal.
    AnimationEventTest() {
        for (const char* f : {"Wheel", "Lap", "Blade"}) sink->Listen(f, &journal);
    }
    int Count(const std::string& line) const {
        return static_cast<int>(std::count(journal.begin(), journal.end(), line));
    }
};

// An eighth of a second is exact in binary, so 24 steps end on 3.0 without rounding. That end
// point counts as passed: it brings the third lap and also the left wheel that opens the fourth
// loop, hence 4 + 3 + 3 = 10 lines.
TEST_F(AnimationEventTest, EventsFireOncePerLoop) {
    animator->Play("Drive");
    // Holds the animator in Drive; at the default speed of 0 the transition back to Idle would
    // fire.
    animator->SetFloat("Speed", 1.f);
    Steps(24, 0.125f);                         // three loops of the 1 s drive, exactly
    EXPECT_EQ(Count("Wheel(left)@Drive"), 4);  // at 0, 1, 2 and 3
    EXPECT_EQ(Count("Wheel(right)@Drive"), 3);
    EXPECT_EQ(Count("Lap()@Drive"), 3);
    EXPECT_EQ(journal.size(), 10u);
}

TEST_F(AnimationEventTest, OneBigStepFiresEachLoopsEventsInOrder) {
    animator->Play("Drive", 0.25f);
    animator->SetFloat("Speed", 1.f);
    Step(2.f);  // 0.25 to 2.25
    // At each loop boundary two events share one instant: the lap at the end of the old loop comes
    // before the left wheel at the start of the new one. The order is therefore 0.5, 1 (lap), 1
    // (left), 1.5, 2 (lap), 2 (left).
    EXPECT_THAT(journal, ElementsAre("Wheel(right)@Drive", "Lap()@Drive", "Wheel(left)@Drive",
                                     "Wheel(right)@Drive", "Lap()@Drive", "Wheel(left)@Drive"));
    journal.clear();
    // Moves from 2.25 to 2.5 and stops right on the wheel at 2.5, which belongs to this step.
    Step(0.25f);  // nothing passed twice
    EXPECT_THAT(journal, ElementsAre("Wheel(right)@Drive"));
}

TEST_F(AnimationEventTest, AOneShotFiresItsEventsOnceAndLeavesAtItsExitTime) {
    animator->SetTrigger("Cut");
    Step(0.8f);  // the whole 0.5 s cut, then 0.3 s of idle
    EXPECT_THAT(journal, ElementsAre("Blade(hit)@Cut"));
    EXPECT_EQ(State(), "Idle");
    // The 0.3 s left over from the step are played in Idle, which is 2 s long: 0.3 / 2 = 0.15.
    EXPECT_NEAR(animator->GetCurrentStateInfo().normalizedTime, 0.15f, 1e-6f);
    Steps(20, 0.1f);
    EXPECT_EQ(journal.size(), 1u);
}

// Event and exit time both fall on 0.3 s, the end of the clip. The tag @Jump shows that the event
// was delivered while Jump was still current.
TEST_F(AnimationEventTest, AnEventAtTheExitTimeFiresBeforeTheStateIsLeft) {
    auto controller = std::make_shared<RuntimeAnimatorController>("Land");
    controller->AddState("Jump", 0.3f).AddEvent(0.3f, "Lap", "landed");
    controller->AddState("Idle", 1.f, true);
    controller->AddTransition("Jump", "Idle").ExitTime(1.f);
    // No default state is set, so the animator starts in the first state added, Jump.
    animator->SetController(controller);
    Steps(3, 0.1f);
    EXPECT_THAT(journal, ElementsAre("Lap(landed)@Jump"));
    EXPECT_EQ(State(), "Idle");
}

// Two animators play the same cut, but only the mower has a sink. Filtering by contextName ties
// the warning to the silent object, and the mower's journal shows that its own event still
// arrived.
TEST_F(AnimationEventTest, AnEventWithoutAReceiverWarnsOnce) {
    animator->Play("Cut");
    auto* other = GameObject::Create("silent")->AddComponent<Animator>(testing::MowerController());
    other->Play("Cut");
    // One second covers the 0.5 s cut and its return to Idle, so each animator reaches the Blade
    // event a single time.
    Steps(10, 0.1f);
    int warnings = 0;
    for (const auto& m : log.Messages())
        warnings +=
            m.text == "AnimationEvent 'Blade' on state 'Cut' has no receiver" && m.contextName == "silent";
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(Count("Blade(hit)@Cut"), 1);
}

TEST_F(AnimationEventTest, AHandlerThatDestroysTheObjectEndsTheStep) {
    GameObject* bystander = GameObject::Create("bystander");
    auto* other = bystander->AddComponent<Animator>(testing::MowerController());
    other->Play("Drive");
    other->SetFloat("Speed", 1.f);
    std::vector<std::string> others;
    bystander->AddComponent<testing::EventSink>()->Listen("Wheel", &others);

    animator->Play("Drive");
    animator->SetFloat("Speed", 1.f);
    // The first wheel, at time 0, destroys the object in the middle of a 3 s step; the later
    // wheels and laps of that step must not be delivered any more.
    sink->onEvent = [this](const std::string& f) {
        if (f == "Wheel") Destroy(go);
    };
    Step(3.f);
    EXPECT_THAT(journal, ElementsAre("Wheel(left)@Drive"));
    Steps(3, 0.5f);  // the object is gone; the other animator goes on
    EXPECT_EQ(journal.size(), 1u);
    // The bystander plays 3 + 3 * 0.5 = 4.5 s in all, and a wheel every half second from 0 to 4.5
    // makes ten.
    EXPECT_EQ(others.size(), 10u);  // the bystander's wheels at 0, 0.5, ... 4.5
    // Only the bystander's animator is still registered with the system.
    EXPECT_EQ(AnimatorSystem::Find()->Count(), 1u);
}

TEST_F(AnimationEventTest, AHandlerThatDestroysAnotherAnimatorAtOnceIsSafe) {
    GameObject* victim = GameObject::Create("victim");
    auto* other = victim->AddComponent<Animator>(testing::MowerController());
    other->Play("Cut");
    animator->Play("Cut");
    // DestroyImmediate removes the other animator while the system is in the middle of a step. The
    // captured pointer is dead afterwards, so the handler must not run twice; the cut has a single
    // Blade event and does not loop.
    sink->onEvent = [victim](const std::string&) { DestroyImmediate(victim); };
    Step(0.3f);
    EXPECT_THAT(journal, ElementsAre("Blade(hit)@Cut"));
    Step(0.3f);
    EXPECT_EQ(AnimatorSystem::Find()->Count(), 1u);
}

TEST_F(AnimationEventTest, AHandlerThatDeactivatesTheObjectOrSwitchesStateEndsTheStep) {
    // Without this, deactivation would reset the animator and the time at which it stopped could
    // not be read below.
    animator->keepAnimatorStateOnDisable = true;
    animator->Play("Drive");
    animator->SetFloat("Speed", 1.f);
    sink->onEvent = [this](const std::string& f) {
        if (f == "Lap") go->SetActive(false);
    };
    Step(2.5f);
    EXPECT_THAT(journal, ElementsAre("Wheel(left)@Drive", "Wheel(right)@Drive", "Lap()@Drive"));
    // The time stands at the lap that stopped the step, 1.0, and not at the 2.5 the step asked
    // for.
    EXPECT_NEAR(animator->GetCurrentStateInfo().normalizedTime, 1.f, 1e-6f);

    go->SetActive(true);
    journal.clear();
    sink->onEvent = [this](const std::string& f) {
        if (f == "Wheel") animator->Play("Cut");
    };
    // The step stopped at 1.0 with the lap; what was due at that same instant is dropped, and
    // the next wheel switches to the cut, dropping the rest of its step.
    Step(1.f);
    // Tagged @Drive although the handler switches to the cut, because the sink writes its line
    // before it calls onEvent.
    EXPECT_THAT(journal, ElementsAre("Wheel(right)@Drive"));
    EXPECT_EQ(State(), "Cut");
    // The wheel comes at 1.5, halfway through the step; the remaining 0.5 s are not played in the
    // cut, which stays at its start.
    EXPECT_EQ(animator->GetCurrentStateInfo().normalizedTime, 0.f);
}

TEST_F(AnimationEventTest, BothStatesFireDuringABlendAndNoneWhenEventsAreOff) {
    auto controller = std::make_shared<RuntimeAnimatorController>("Blend");
    controller->AddParameter("Go", AnimatorControllerParameterType::Bool);
    controller->AddState("A", 1.f, true).AddEvent(0.5f, "Wheel", "a");
    controller->AddState("B", 1.f, true).AddEvent(0.25f, "Wheel", "b");
    controller->AddTransition("A", "B").When("Go", AnimatorConditionMode::If).Duration(0.5f);
    animator->SetController(controller);
    animator->SetBool("Go", true);
    // The blend starts with the step, so A and B both reach 0.4 s. That passes B's event at 0.25
    // but not A's at 0.5, and the line says @A because the source stays current while blending.
    Step(0.4f);
    EXPECT_THAT(journal, ElementsAre("Wheel(b)@A"));
    // A reaches 0.5 exactly as the 0.5 s blend ends, and its event is still delivered.
    Step(0.2f);
    EXPECT_THAT(journal, ElementsAre("Wheel(b)@A", "Wheel(a)@A"));

    animator->fireEvents = false;
    // B runs on for 2.5 s from 0.6 and passes its event time twice more, yet nothing is added to
    // the journal.
    Steps(10, 0.25f);
    EXPECT_EQ(journal.size(), 2u);
}

}  // namespace
}  // namespace engine
