// Controllers: clip lengths and the clip list, authoring mistakes reported by Validate, and
// content JSON read defensively (bad parts logged and left out, never a crash).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/engine/anim/anim_test_support.h"

namespace engine {
namespace {

using testing::AnimatorTest;

// The state Cut plays a clip named mower_cut, and either name gives its length of 0.5 s. An
// unknown name gives 0 instead of an error.
TEST_F(AnimatorTest, ClipLengthsAreAnsweredByClipOrStateName) {
    auto controller = testing::MowerController();
    EXPECT_FLOAT_EQ(controller->ClipLength("mower_cut"), 0.5f);
    EXPECT_FLOAT_EQ(controller->ClipLength("Drive"), 1.f);
    EXPECT_FLOAT_EQ(controller->ClipLength("Cut"), 0.5f);
    EXPECT_EQ(controller->ClipLength("missing"), 0.f);
    // The list follows the order in which the states were added: Idle, Drive, Cut. That is why
    // index 2 is the one-shot clip and index 1 a looping one.
    auto clips = controller->AnimationClips();
    ASSERT_EQ(clips.size(), 3u);
    EXPECT_EQ(clips[2].name, "mower_cut");
    EXPECT_FLOAT_EQ(clips[2].length, 0.5f);
    EXPECT_FALSE(clips[2].loop);
    EXPECT_TRUE(clips[1].loop);

    animator->Play("Cut");
    Step(0.125f);
    AnimatorStateInfo info = animator->GetCurrentStateInfo();
    EXPECT_TRUE(info.IsName("Cut"));
    EXPECT_FLOAT_EQ(info.length, 0.5f);
    // Normalized time is a fraction of the clip: 0.125 s of 0.5 s is 0.25.
    EXPECT_FLOAT_EQ(info.normalizedTime, 0.25f);
    EXPECT_FALSE(info.loop);
}

// The controller is broken in several ways at once, so one run shows that an early mistake does
// not keep the later ones from being reported.
TEST_F(AnimatorTest, ValidateNamesEveryAuthoringMistake) {
    auto c = std::make_shared<RuntimeAnimatorController>("Broken");
    c->AddParameter("Full", AnimatorControllerParameterType::Bool);
    c->AddState("A", 1.f, true);
    // A repeated name does not replace the state: the first A keeps its length of 1 s, as checked
    // further down.
    c->AddState("A", 2.f);
    c->AddTransition("A", "Nowhere").When("Full", AnimatorConditionMode::If);
    // With neither a condition nor an exit time, nothing would decide when this transition fires.
    c->AddTransition("A", "A");
    c->AddTransition("A", "A").When("Missing", AnimatorConditionMode::If);
    // Greater has no meaning for a bool, so this counts as a mistake even though the parameter
    // exists.
    c->AddTransition("A", "A").When("Full", AnimatorConditionMode::Greater, 1.f);
    c->AddTransition("Ghost", "A");
    c->FindState("A")->AddEvent(5.f, "Late");
    c->SetDefaultState("Z");
    EXPECT_FALSE(c->Validate());
    for (const char* line : {
             "Animator controller Broken: state 'A' is there already",
             "Animator controller Broken: no state 'Ghost' to add a transition to",
             "Animator controller Broken: default state 'Z' is missing",
             "Animator controller Broken: transition A -> Nowhere goes to a missing state",
             "Animator controller Broken: transition A -> A has neither a condition nor an exit time",
             "Animator controller Broken: transition A -> A reads missing parameter 'Missing'",
             "Animator controller Broken: transition A -> A tests bool parameter 'Full' in a way that never "
             "holds",
         })
        EXPECT_TRUE(log.Contains(line)) << line;
    EXPECT_TRUE(log.ContainsSubstring("Animation event 'Late' at 5.000000 s is outside clip 'A'"));
    // The late event is not dropped but moved from 5 s to the end of the 1 s clip.
    EXPECT_FLOAT_EQ(c->FindState("A")->events.at(0).time, 1.f);
    EXPECT_FLOAT_EQ(c->FindState("A")->length, 1.f);

    // An animator playing it falls back to the first state and never fires a broken transition.
    animator->SetController(c);
    // Makes the condition of the transition to Nowhere true, so that its missing target is all
    // that keeps the animator from taking it.
    animator->SetBool("Full", true);
    Steps(3, 0.5f);
    EXPECT_EQ(State(), "A");
    EXPECT_TRUE(log.Contains("default state 'Z' could not be found; playing the first state"));
    // The counterpart: the controller the other tests rely on passes the same validation.
    EXPECT_TRUE(testing::MowerController()->Validate());
}

// The parameter defaults differ from zero, false and the values in MowerController, so a default
// that was not read from the text shows up in the test. The cut has its own speed of 2, and its
// state name differs from its clip name.
constexpr const char* kMowerJson = R"({
  "name": "MowerFromContent",
  "defaultState": "Idle",
  "parameters": [
    {"name": "Speed", "type": "float", "default": 0.25},
    {"name": "Gear", "type": "int", "default": 2},
    {"name": "Full", "type": "bool", "default": true},
    {"name": "Cut", "type": "trigger"}
  ],
  "states": [
    {"name": "Idle", "length": 2, "loop": true},
    {"name": "Cut", "clip": "mower_cut", "length": 0.5, "speed": 2,
     "events": [{"time": 0.25, "function": "Blade", "argument": "hit"}],
     "transitions": [{"to": "Idle", "hasExitTime": true, "exitTime": 1, "duration": 0}]}
  ],
  "anyStateTransitions": [
    {"to": "Cut", "conditions": [{"parameter": "Cut", "mode": "if"}]}
  ]
})";

TEST_F(AnimatorTest, AControllerReadFromContentPlays) {
    auto c = RuntimeAnimatorController::FromJson(kMowerJson);
    EXPECT_EQ(c->Name(), "MowerFromContent");
    // Content that is well formed has to load without a single warning or error.
    EXPECT_EQ(log.Count(LogType::Warning) + log.Count(LogType::Error), 0);
    ASSERT_EQ(c->Parameters().size(), 4u);
    EXPECT_FLOAT_EQ(c->ClipLength("mower_cut"), 0.5f);

    animator->SetController(c);
    EXPECT_EQ(animator->GetFloat("Speed"), 0.25f);
    EXPECT_EQ(animator->GetInteger("Gear"), 2);
    EXPECT_TRUE(animator->GetBool("Full"));
    std::vector<std::string> events;
    // The fixture's sink has no handlers yet; without this call the Blade event would have no
    // receiver.
    sink->Listen("Blade", &events);
    animator->SetTrigger("Cut");
    Step(0.125f);  // the cut plays at twice its speed
    EXPECT_EQ(State(), "Cut");
    // 0.125 s at speed 2 is 0.25 s of the clip, half of its 0.5 s.
    EXPECT_FLOAT_EQ(animator->GetCurrentStateInfo().normalizedTime, 0.5f);
    // Another 0.5 s of clip time is due, but only 0.25 s are left, so the cut ends halfway through
    // this step and Idle takes over. The event at 0.25 was passed once and must appear once.
    Step(0.25f);
    EXPECT_THAT(events, ::testing::ElementsAre("Blade(hit)@Cut"));
    EXPECT_EQ(State(), "Idle");
}

// Each case pairs one damaged input with the message it must log. The messages name the place,
// down to the state or the transition, so that an author can find the entry.
TEST_F(AnimatorTest, BadContentIsLoggedAndLeftOut) {
    struct Case {
        const char* json;
        const char* error;
    };
    const Case cases[] = {
        {"not json", "Animator controller X: not a JSON object"},
        {"[1, 2]", "Animator controller X: not a JSON object"},
        {R"({"parameters": [{"name": "P", "type": "colour"}]})",
         "Animator controller X: parameter 'P' has unknown type 'colour'"},
        {R"({"parameters": [7]})", "Animator controller X: a parameter is not an object"},
        {R"({"states": {"name": "A"}})", "Animator controller X: 'states' is not a list"},
        {R"({"states": [{"length": 1}]})", "Animator controller X: 'name' is missing"},
        {R"({"states": [{"name": "A", "length": "long"}]})",
         "Animator controller X state A: 'length' is not a number"},
        {R"({"states": [{"name": "A", "length": -1}]})",
         "Animator controller X: state 'A' has a negative length"},
        {R"({"states": [{"name": "A", "loop": 1}]})",
         "Animator controller X state A: 'loop' is not true or false"},
        {R"({"states": [{"name": "A", "length": 1, "events": [{"time": 0.5}]}]})",
         "Animator controller X state A: 'function' is missing"},
        {R"({"states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "P", "mode": "sometimes"}]}]}]})",
         "Animator controller X state A -> A: unknown condition mode 'sometimes'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Drops the messages of the case before, so that an old one cannot satisfy this check.
        log.Clear();
        // None of these texts carries a name, so the second argument, X, is the one that appears
        // in the messages.
        auto controller = RuntimeAnimatorController::FromJson(c.json, "X");
        // Even text that is not JSON gives a controller, never null, so callers can pass the
        // result on.
        ASSERT_NE(controller, nullptr);
        EXPECT_TRUE(log.Contains(c.error)) << ::testing::PrintToString(log.Messages().size());
        // Plays what is left of the controller, which in some cases has no state at all; the step
        // has to get through that without crashing.
        animator->SetController(controller);
        Step(0.1f);
    }
    // What was good around the bad parts is kept.
    auto partial = RuntimeAnimatorController::FromJson(
        R"({"parameters": [{"name": "Bad", "type": 3}, {"name": "Good", "type": "bool"}],
            "states": [{"name": "A", "length": 1, "speed": "fast"}, 5, {"name": "B", "length": 2}]})",
        "X");
    EXPECT_EQ(partial->Parameters().size(), 1u);
    ASSERT_EQ(partial->States().size(), 2u);
    // A value of the wrong type costs only that value: A is kept and its speed falls back to 1.
    // The list entry 5 is not an object and is left out entirely.
    EXPECT_FLOAT_EQ(partial->FindState("A")->speed, 1.f);
    // With no defaultState in the text, the first state is the default.
    EXPECT_EQ(partial->DefaultStateName(), "A");
}

}  // namespace
}  // namespace engine
