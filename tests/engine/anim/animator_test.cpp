// The animator's parameters and state machine: defaults, warnings for unknown names, triggers
// consumed by their transition, every condition mode, exit times, blends, Play, speed, and
// what deactivation does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "tests/engine/anim/anim_test_support.h"

namespace engine {
namespace {

using testing::AnimatorTest;

// Counts the messages whose text matches exactly. The tests need the number because a plain search
// of the log could not tell one warning from two.
int Lines(const LogCapture& log, const std::string& text) {
    int n = 0;
    for (const auto& m : log.Messages()) n += m.text == text;
    return n;
}

TEST_F(AnimatorTest, ParametersStartAtTheirDefaultsAndKeepWhatIsSet) {
    EXPECT_TRUE(animator->IsInitialized());
    EXPECT_EQ(animator->GetFloat("Speed"), 0.f);
    EXPECT_EQ(animator->GetInteger("Gear"), 1);
    EXPECT_FALSE(animator->GetBool("Full"));
    // Stays below the 0.1 at which the mower would start to drive, so the step only has to keep
    // the values.
    animator->SetFloat("Speed", 0.05f);
    animator->SetInteger("Gear", -3);
    animator->SetBool("Full", true);
    Step(0.1f);
    EXPECT_EQ(animator->GetFloat("Speed"), 0.05f);
    EXPECT_EQ(animator->GetInteger("Gear"), -3);
    EXPECT_TRUE(animator->GetBool("Full"));
    EXPECT_TRUE(animator->HasParameter("Cut"));
    // Parameter names are case sensitive. Asking for an unknown one here does not warn, as the
    // count below confirms.
    EXPECT_FALSE(animator->HasParameter("cut"));
    EXPECT_EQ(log.Count(LogType::Warning), 0);
}

TEST_F(AnimatorTest, AnUnknownOrMistypedParameterWarnsOncePerNameAndChangesNothing) {
    animator->SetFloat("Sped", 1.f);
    animator->SetFloat("Sped", 2.f);
    // Reading an unknown parameter gives 0 and falls under the same warning as the two writes, so
    // the count stays at one.
    EXPECT_EQ(animator->GetFloat("Sped"), 0.f);
    EXPECT_EQ(Lines(log, "Parameter 'Sped' does not exist."), 1);
    animator->SetTrigger("Jump");
    EXPECT_EQ(Lines(log, "Parameter 'Jump' does not exist."), 1);

    // Speed exists but is a float. The integer is not converted: the value stays 0, and the second
    // attempt adds no second warning.
    animator->SetInteger("Speed", 3);
    animator->SetInteger("Speed", 4);
    EXPECT_EQ(animator->GetFloat("Speed"), 0.f);
    EXPECT_EQ(Lines(log, "Parameter 'Speed' is of type float, not int."), 1);

    // Each animator tells its own.
    GameObject* other = GameObject::Create("other");
    other->AddComponent<Animator>(testing::MowerController())->SetFloat("Sped", 1.f);
    // One line from each animator: what has been warned about is remembered per animator, not
    // globally.
    EXPECT_EQ(Lines(log, "Parameter 'Sped' does not exist."), 2);

    // Without a controller nothing can be set.
    GameObject* bare = GameObject::Create("bare");
    auto* empty = bare->AddComponent<Animator>();
    EXPECT_FALSE(empty->IsInitialized());
    empty->SetBool("Full", true);
    empty->Play("Idle");
    // SetBool and Play both fail for the same reason, and together they leave only one line.
    EXPECT_EQ(Lines(log, "Animator is not playing an AnimatorController"), 1);
    EXPECT_EQ(empty->GetCurrentStateInfo().name, "");
}

TEST_F(AnimatorTest, ATriggerIsConsumedByTheTransitionItFires) {
    Step(0.1f);
    animator->SetTrigger("Cut");
    // A trigger is a flag and not a counter, so setting it twice still gives one cut.
    animator->SetTrigger("Cut");
    EXPECT_TRUE(animator->GetBool("Cut"));
    Step(0.1f);
    EXPECT_EQ(State(), "Cut");
    EXPECT_FALSE(animator->GetBool("Cut"));
    // The transition fires at the start of the step and has no duration, so the whole 0.1 s is
    // played in the cut: 0.1 / 0.5 = 0.2.
    EXPECT_FLOAT_EQ(animator->GetCurrentStateInfo().normalizedTime, 0.2f);
    // Brings the cut to 0.4 s, still short of its exit time at 0.5.
    Steps(3, 0.1f);
    EXPECT_EQ(State(), "Cut");
    Step(0.125f);  // past the end of the 0.5 s cut: its exit time leads back to idle
    EXPECT_EQ(State(), "Idle");
    Steps(10, 0.1f);
    EXPECT_EQ(State(), "Idle");  // consumed: no second cut

    animator->SetTrigger("Cut");
    // Withdraws the trigger before a step has looked at it, so no cut starts.
    animator->ResetTrigger("Cut");
    Step(0.1f);
    EXPECT_EQ(State(), "Idle");
}

// A trigger set too early is kept rather than lost; it is cleared only when a transition uses it.
TEST_F(AnimatorTest, ATriggerThatCannotFireYetWaitsForItsTransition) {
    animator->SetTrigger("Cut");
    Step(0.1f);
    ASSERT_EQ(State(), "Cut");
    animator->SetTrigger("Cut");  // the cut cannot cut into itself
    Step(0.1f);
    EXPECT_EQ(State(), "Cut");
    EXPECT_TRUE(animator->GetBool("Cut"));
    Step(0.35f);  // the cut ends at 0.5 and goes to idle, where the trigger fires again
    EXPECT_EQ(State(), "Cut");
    EXPECT_FALSE(animator->GetBool("Cut"));
    // The cut stood at 0.2, so 0.3 of the 0.35 s finish it. The remaining 0.05 s go through Idle
    // straight into the second cut, all within one step: 0.05 / 0.5 = 0.1.
    EXPECT_NEAR(animator->GetCurrentStateInfo().normalizedTime, 0.1f, 1e-5f);
}

// One row of the condition table. The two functions set the parameter P to a value for which the
// condition is true or false, using the setter that fits its type.
struct ConditionCase {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores.
    const char* name;
    AnimatorControllerParameterType type;
    AnimatorConditionMode mode;
    float threshold;
    std::function<void(Animator&)> holds;
    std::function<void(Animator&)> fails;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const ConditionCase& c, std::ostream* os) {
    *os << c.name;
}

class ConditionTest : public AnimatorTest, public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(ConditionTest, TheTransitionFiresExactlyWhenItsConditionHolds) {
    const ConditionCase& c = GetParam();
    auto controller = std::make_shared<RuntimeAnimatorController>("Conditions");
    controller->AddParameter("P", c.type);
    controller->AddState("A", 1.f, true);
    controller->AddState("B", 1.f, true);
    controller->AddTransition("A", "B").When("P", c.mode, c.threshold);
    animator->SetController(controller);
    // The failing value comes first because nothing leads back from B. It also has to be set
    // explicitly: a bool starts as false, which would satisfy the IfNot case at once.
    c.fails(*animator);
    Step(0.1f);
    EXPECT_EQ(State(), "A");
    c.holds(*animator);
    Step(0.1f);
    EXPECT_EQ(State(), "B");
    // Guards the table itself: a setter that does not match the parameter's type would have logged
    // a warning.
    EXPECT_EQ(log.Count(LogType::Warning), 0);
}

// The failing values of the greater and less cases sit exactly on the threshold, 0.5 for floats
// and 3 for ints, which pins both comparisons as strict. Integer parameters are tested against a
// float threshold. The last function turns each row's name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Modes, ConditionTest,
    ::testing::Values(
        ConditionCase{"bool_true", AnimatorControllerParameterType::Bool, AnimatorConditionMode::If, 0.f,
                      [](Animator& a) { a.SetBool("P", true); }, [](Animator& a) { a.SetBool("P", false); }},
        ConditionCase{"bool_false", AnimatorControllerParameterType::Bool, AnimatorConditionMode::IfNot, 0.f,
                      [](Animator& a) { a.SetBool("P", false); }, [](Animator& a) { a.SetBool("P", true); }},
        ConditionCase{"trigger_set", AnimatorControllerParameterType::Trigger, AnimatorConditionMode::If, 0.f,
                      [](Animator& a) { a.SetTrigger("P"); }, [](Animator& a) { a.ResetTrigger("P"); }},
        ConditionCase{"float_greater", AnimatorControllerParameterType::Float, AnimatorConditionMode::Greater,
                      0.5f, [](Animator& a) { a.SetFloat("P", 0.51f); },
                      [](Animator& a) { a.SetFloat("P", 0.5f); }},
        ConditionCase{"float_less", AnimatorControllerParameterType::Float, AnimatorConditionMode::Less, 0.5f,
                      [](Animator& a) { a.SetFloat("P", 0.49f); },
                      [](Animator& a) { a.SetFloat("P", 0.5f); }},
        ConditionCase{"int_equals", AnimatorControllerParameterType::Int, AnimatorConditionMode::Equals, 3.f,
                      [](Animator& a) { a.SetInteger("P", 3); }, [](Animator& a) { a.SetInteger("P", 4); }},
        ConditionCase{"int_not_equal", AnimatorControllerParameterType::Int, AnimatorConditionMode::NotEqual,
                      0.f, [](Animator& a) { a.SetInteger("P", 2); },
                      [](Animator& a) { a.SetInteger("P", 0); }},
        ConditionCase{"int_greater", AnimatorControllerParameterType::Int, AnimatorConditionMode::Greater,
                      3.f, [](Animator& a) { a.SetInteger("P", 4); },
                      [](Animator& a) { a.SetInteger("P", 3); }},
        ConditionCase{"int_less", AnimatorControllerParameterType::Int, AnimatorConditionMode::Less, 3.f,
                      [](Animator& a) { a.SetInteger("P", 2); }, [](Animator& a) { a.SetInteger("P", 3); }}),
    [](const ::testing::TestParamInfo<ConditionCase>& info) { return std::string(info.param.name); });

TEST_F(AnimatorTest, AllConditionsOfATransitionMustHold) {
    auto controller = std::make_shared<RuntimeAnimatorController>("Both");
    controller->AddParameter("Full", AnimatorControllerParameterType::Bool);
    controller->AddParameter("Speed", AnimatorControllerParameterType::Float);
    controller->AddState("A", 1.f, true);
    controller->AddState("B", 1.f, true);
    controller->AddTransition("A", "B")
        .When("Full", AnimatorConditionMode::If)
        .When("Speed", AnimatorConditionMode::Greater, 1.f);
    animator->SetController(controller);
    // Only one of the two conditions holds now, since Speed is still at its default of 0.
    animator->SetBool("Full", true);
    Step(0.1f);
    EXPECT_EQ(State(), "A");
    animator->SetFloat("Speed", 2.f);
    Step(0.1f);
    EXPECT_EQ(State(), "B");
}

// An exit time is a point that must be passed, not a minimum age. Once a loop has gone by 0.5 with
// the condition false, the next chance is 1.5, even if the condition becomes true in between.
TEST_F(AnimatorTest, AnExitTimeOnALoopingStateWaitsForTheNextPassOverIt) {
    auto controller = std::make_shared<RuntimeAnimatorController>("Exit");
    controller->AddParameter("Full", AnimatorControllerParameterType::Bool);
    controller->AddState("A", 1.f, true);
    controller->AddState("B", 1.f, true);
    controller->AddTransition("A", "B").ExitTime(0.5f).When("Full", AnimatorConditionMode::If);
    animator->SetController(controller);
    Steps(6, 0.125f);  // 0.75: the exit time went by with the condition false
    animator->SetBool("Full", true);
    Steps(5, 0.125f);  // 1.375
    EXPECT_EQ(State(), "A");
    Step(0.25f);  // over 1.5: into B, with the rest of the step played in it
    EXPECT_EQ(State(), "B");
    // The step runs from 1.375 to 1.625; A takes it as far as 1.5, and B gets the remaining 0.125
    // of its 1 s.
    EXPECT_FLOAT_EQ(animator->GetCurrentStateInfo().normalizedTime, 0.125f);
}

// The two states have different lengths, so the same elapsed time gives different normalized times
// and a mix-up between them would show.
TEST_F(AnimatorTest, ABlendKeepsTheSourceCurrentUntilItsDurationIsOver) {
    auto controller = std::make_shared<RuntimeAnimatorController>("Blend");
    controller->AddParameter("Go", AnimatorControllerParameterType::Bool);
    controller->AddState("A", 1.f, true);
    controller->AddState("B", 2.f, false);
    controller->AddTransition("A", "B").When("Go", AnimatorConditionMode::If).Duration(0.25f);
    animator->SetController(controller);
    Step(0.5f);
    animator->SetBool("Go", true);
    Step(0.125f);
    EXPECT_TRUE(animator->IsInTransition());
    EXPECT_EQ(State(), "A");
    EXPECT_FLOAT_EQ(animator->GetCurrentStateInfo().normalizedTime, 0.625f);
    EXPECT_EQ(animator->GetNextStateInfo().name, "B");
    // B has been running since the blend began: 0.125 s of its 2 s is 0.0625.
    EXPECT_FLOAT_EQ(animator->GetNextStateInfo().normalizedTime, 0.0625f);
    Step(0.25f);  // the blend ends after 0.125 of it; B plays the rest
    EXPECT_FALSE(animator->IsInTransition());
    EXPECT_EQ(State(), "B");
    // B keeps the time it gathered during the blend: 0.125 + 0.25 = 0.375 s, and 0.375 / 2 =
    // 0.1875.
    EXPECT_FLOAT_EQ(animator->GetCurrentStateInfo().normalizedTime, 0.1875f);
    // With no blend running there is no next state, which shows as an empty name.
    EXPECT_EQ(animator->GetNextStateInfo().name, "");
}

TEST_F(AnimatorTest, PlayJumpsToAStateAndSpeedScalesTime) {
    // Play takes effect at once: state and time can be read before any step.
    animator->Play("Drive", 0.5f);
    EXPECT_EQ(State(), "Drive");
    EXPECT_FLOAT_EQ(animator->GetCurrentStateInfo().normalizedTime, 0.5f);
    animator->SetFloat("Speed", 1.f);  // keeps it driving
    animator->speed = 2.f;
    Step(0.5f);
    // 0.5 s at speed 2 adds a whole loop to the starting 0.5. The normalized time of a looping
    // state goes on counting past 1 instead of wrapping.
    EXPECT_FLOAT_EQ(animator->GetCurrentStateInfo().normalizedTime, 1.5f);
    animator->speed = 0.f;
    Step(0.5f);
    EXPECT_FLOAT_EQ(animator->GetCurrentStateInfo().normalizedTime, 1.5f);

    animator->Play("Fly");
    // Playing an unknown state logs a message and leaves the current one running.
    EXPECT_EQ(State(), "Drive");
    EXPECT_TRUE(log.Contains("Animator.Play: state 'Fly' could not be found"));
    EXPECT_TRUE(animator->HasState("Cut"));
    EXPECT_FALSE(animator->HasState("Fly"));
}

TEST_F(AnimatorTest, TheScaledDeltaDrivesItUnlessSetToUnscaledTime) {
    // A time scale of 0 makes the scaled delta 0, so the first step must not move the animator.
    // The unscaled delta of the second is still 0.5 s.
    runtime->MutableTime().timeScale = 0.f;
    Step(0.5f);
    EXPECT_FLOAT_EQ(animator->GetCurrentStateInfo().normalizedTime, 0.f);
    animator->updateMode = AnimatorUpdateMode::UnscaledTime;
    Step(0.5f);
    EXPECT_FLOAT_EQ(animator->GetCurrentStateInfo().normalizedTime, 0.25f);  // Idle is 2 s long
}

TEST_F(AnimatorTest, DeactivationResetsStateAndParametersUnlessToldToKeepThem) {
    animator->SetFloat("Speed", 1.f);
    Step(0.25f);
    ASSERT_EQ(State(), "Drive");
    go->SetActive(false);
    // While the object is inactive the animator counts as not initialized.
    EXPECT_FALSE(animator->IsInitialized());
    Step(0.25f);
    go->SetActive(true);
    EXPECT_EQ(State(), "Idle");
    // The speed is back at its default as well; otherwise the next step would drive off again.
    EXPECT_EQ(animator->GetFloat("Speed"), 0.f);

    animator->keepAnimatorStateOnDisable = true;
    animator->SetFloat("Speed", 1.f);
    // Idle is left at the start of the step, so Drive plays the full 0.25 s. The same value after
    // reactivation shows that neither the pause nor the step during it changed anything.
    Step(0.25f);
    go->SetActive(false);
    Step(0.25f);  // not stepped while inactive
    go->SetActive(true);
    EXPECT_EQ(State(), "Drive");
    EXPECT_FLOAT_EQ(animator->GetCurrentStateInfo().normalizedTime, 0.25f);
    EXPECT_EQ(animator->GetFloat("Speed"), 1.f);
}

}  // namespace
}  // namespace engine
