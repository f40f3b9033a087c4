// What an animator's bools and states look like on screen (objects shown, colours and scales), and
// where the built screen puts the buttons a replay presses.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/screens/animator_look.h"
#include "game/screens/in_game_canvas.h"
#include "game/screens/in_game_screen_template.h"
#include "game/screens/ui_canvas_manager.h"
#include "tests/game/world/mower_test_support.h"

namespace mower_testing {
namespace {

// Puts an animator and an AnimatorLook on one object and reads back what the look makes of a bool
// and of a playing state. The look gets its rules as plain data, and a change to the animator
// reaches the objects when frames run, so Frames comes between a change and its expectations. The
// other test builds the whole in-game screen from its template, finds five buttons by path and
// compares their world rectangles with a table.
class AnimatorLookTest : public MowerTest {};

TEST_F(AnimatorLookTest, BoolsShowColourAndScaleAndAStateShowsWhileItPlays) {
    auto controller = std::make_shared<engine::RuntimeAnimatorController>("Look");
    controller->AddParameter("Active", engine::AnimatorControllerParameterType::Bool);
    controller->AddParameter("Activate", engine::AnimatorControllerParameterType::Trigger);
    controller->AddState("Idle", 1.f, true);
    controller->AddState("Shown", 0.5f);
    controller->AddTransition("Idle", "Shown").When("Activate", engine::AnimatorConditionMode::If);
    // The exit time is a share of the state's length, so 1 means one full pass: Shown lasts 0.5 s
    // and then falls back to Idle without another trigger.
    controller->AddTransition("Shown", "Idle").ExitTime(1.f);
    auto* object = engine::GameObject::Create("Widget");
    auto* animator = object->AddComponent<engine::Animator>(controller);
    auto* body = engine::GameObject::Create("Body");
    body->transform().SetParent(&object->transform(), false);
    auto* image = body->AddComponent<engine::ui::Image>();
    auto* line = engine::GameObject::Create("Line");
    line->transform().SetParent(&object->transform(), false);
    auto* look = object->AddComponent<AnimatorLook>();
    look->animator = animator;
    AnimatorLook::Rule active;
    active.parameter = "Active";
    active.shown = body;
    active.graphic = image;
    active.onColor = engine::Colors::red;
    active.offColor = engine::Colors::white;
    active.scaled = body;
    active.onScale = engine::Vector3(2.f);
    active.offScale = engine::Vector3(1.f);
    AnimatorLook::Rule shown;
    shown.parameter = "Shown";
    // With isState set, the rule's name is that of a state: the controller has no parameter called
    // "Shown", it is the second state added above.
    shown.isState = true;
    shown.shown = line;
    look->rules = {active, shown};

    Frames(1);
    EXPECT_FALSE(body->ActiveSelf());
    EXPECT_FALSE(line->ActiveSelf());
    EXPECT_EQ(image->GetColor(), engine::Colors::white);
    animator->SetBool("Active", true);
    Frames(1);
    EXPECT_TRUE(body->ActiveSelf());
    EXPECT_EQ(image->GetColor(), engine::Colors::red);
    EXPECT_EQ(body->transform().LocalScale(), engine::Vector3(2.f));

    animator->SetTrigger("Activate");
    // Two frames of 0.02 s let the trigger take effect and the look follow it, and 0.04 s is still
    // well inside the 0.5 s of Shown.
    Frames(2);
    EXPECT_TRUE(line->ActiveSelf());
    Frames(30);  // 0.6 s: the state has played out
    EXPECT_FALSE(line->ActiveSelf());
    // A disabled animator forgets its bools, and its look follows.
    animator->SetEnabled(false);
    Frames(1);
    // "Active" was set to true and never set back, so the body can go dark here just because the
    // animator was disabled.
    EXPECT_FALSE(body->ActiveSelf());
}

}  // namespace
}  // namespace mower_testing

namespace mower_testing {
namespace {

// The README's screen positions of the buttons a replay presses, measured on the built screen.
TEST_F(AnimatorLookTest, TheBuiltScreensButtonsSitWhereTheReadmeSays) {
    engine::Screen::Set(1080, 1920);
    auto* screens = engine::GameObject::Create("UICanvasManager")->AddComponent<UICanvasManager>();
    game::BuildInGameScreen(*screens->gameObject().scene(), *screens);
    InGameCanvas* screen = screens->GetCanvasOfType<InGameCanvas>();
    ASSERT_NE(screen, nullptr);
    // x and yFromTop give the middle of a button, not a corner: LeaveButton at 862 with a width of
    // 220 spans 752 to 972.
    const struct {
        const char* path;
        float x, yFromTop, width, height;
    } buttons[] = {
        {"StrictlyInGame/InGameProgressionBar/LeaveButton", 862.f, 224.f, 220.f, 90.f},
        {"CashPayout/Panel/RewardedButton", 540.f, 1139.f, 460.f, 120.f},
        {"GemPayout/Panel/RewardedButton", 540.f, 1139.f, 460.f, 120.f},
        {"BuildingUnlocked/Close", 540.f, 1440.f, 360.f, 120.f},
        {"StrictlyInGame/EarningsBadge/Inactive/EarningsADButton", 907.f, 346.f, 300.f, 100.f},
    };
    for (const auto& b : buttons) {
        engine::Transform* t = screen->transform().Find(b.path);
        ASSERT_NE(t, nullptr) << b.path;
        const engine::ui::Rect rect = engine::ui::RectTransform::Of(t->gameObject()).GetWorldRect();
        EXPECT_NEAR(rect.Center().x, b.x, 1.f) << b.path;
        // World y grows upwards from the bottom edge while the table counts down from the top, so
        // a yFromTop of 224 is a world y of 1696.
        EXPECT_NEAR(1920.f - rect.Center().y, b.yFromTop, 1.f) << b.path;
        EXPECT_NEAR(rect.width, b.width, 0.5f) << b.path;
        EXPECT_NEAR(rect.height, b.height, 0.5f) << b.path;
    }
}

}  // namespace
}  // namespace mower_testing
