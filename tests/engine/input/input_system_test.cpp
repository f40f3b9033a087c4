/*
 * Feeds raw touch, key and mouse events into the input system and checks what each following frame
 * reports. Events wait in a queue until Frame() steps the runtime, and the results are then read
 * through the static Input calls or from the system itself. A press and its release, or a touch's
 * begin and its end, are shown in separate frames even when they were queued together. Touches and
 * the mouse can also stand in for each other, so several tests check that one does not echo back
 * as a second input. The last test does without the fixture, because the fixture's runtime is what
 * gives Input something to answer from.
 */
#include "engine/input/input_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/core/runtime.h"
#include "engine/input/input.h"

namespace engine {
namespace {

// Member order matters: the reference is bound by dereferencing InputSystem::Get(), which is null
// without a current runtime, so the runtime has to be constructed first. Every test gets its own
// runtime, so no held key or finger carries over.
class InputTest : public ::testing::Test {
protected:
    // Events queued since the previous step become visible here. Expected values of deltaTime are
    // multiples of this sixtieth of a second.
    void Frame() { runtime.Step(1.f / 60.f); }
    // Looks the finger up again on each call, so no test keeps a pointer into the touch list
    // across a frame.
    const Touch* Finger(int id) { return input.FindTouch(id); }

    Runtime runtime;
    InputSystem& input = *InputSystem::Get();
};

TEST_F(InputTest, GetCreatesOneSystemPerRuntime) {
    EXPECT_EQ(InputSystem::Get(), &input);
    EXPECT_EQ(runtime.GetSystem<InputSystem>(), &input);
}

TEST_F(InputTest, TapBetweenTwoFramesShowsBeganThenEndedThenNothing) {
    input.QueueTouch(3, TouchPhase::Began, {100, 200});
    input.QueueTouch(3, TouchPhase::Moved, {110, 220});
    // All three events concern one finger, so the first frame takes just the begin. The move and
    // the end wait, then merge in the second frame.
    input.QueueTouch(3, TouchPhase::Ended, {120, 240});
    Frame();
    ASSERT_EQ(Input::TouchCount(), 1);
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.fingerId, 3);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    EXPECT_EQ(t.position, Vector2(100, 200));
    EXPECT_EQ(t.deltaPosition, Vector2(0, 0));

    Frame();
    ASSERT_EQ(Input::TouchCount(), 1);
    t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Ended);
    EXPECT_EQ(t.position, Vector2(120, 240));
    // The delta runs from the position last shown, not from the queued move: (120, 240) - (100,
    // 200) = (20, 40).
    EXPECT_EQ(t.deltaPosition, Vector2(20, 40));

    Frame();
    // An ended touch stays listed for one frame and then disappears without a further event.
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_EQ(input.QueuedEventCount(), 0u);
}

TEST_F(InputTest, HeldFingerIsStationaryUntilItMovesAndMovesCoalesce) {
    input.QueueTouch(0, TouchPhase::Began, {10, 10});
    Frame();
    Frame();
    ASSERT_NE(Finger(0), nullptr);
    // The second frame had no event for the finger, which is enough to turn Began into Stationary.
    EXPECT_EQ(Finger(0)->phase, TouchPhase::Stationary);
    EXPECT_EQ(Finger(0)->deltaPosition, Vector2(0, 0));

    input.QueueTouch(0, TouchPhase::Moved, {15, 10});
    input.QueueTouch(0, TouchPhase::Moved, {25, 30});
    Frame();
    EXPECT_EQ(Finger(0)->phase, TouchPhase::Moved);
    EXPECT_EQ(Finger(0)->position, Vector2(25, 30));
    // Both moves land in one frame and count as one: (25, 30) - (10, 10) = (15, 20).
    EXPECT_EQ(Finger(0)->deltaPosition, Vector2(15, 20));
    // Time is counted from the finger's last change. It began in the first frame, rested in the
    // second and moved in the third, so two steps have passed.
    EXPECT_NEAR(Finger(0)->deltaTime, 2.f / 60.f, 1e-4f);

    // A "moved" or "stationary" report at the same place is no movement.
    input.QueueTouch(0, TouchPhase::Stationary, {25, 30});
    Frame();
    EXPECT_EQ(Finger(0)->phase, TouchPhase::Stationary);
    input.QueueTouch(0, TouchPhase::Moved, {25, 30});
    Frame();
    EXPECT_EQ(Finger(0)->phase, TouchPhase::Stationary);
}

TEST_F(InputTest, FingersKeepTheirOrderAndEndIndependently) {
    input.QueueTouch(1, TouchPhase::Began, {1, 1});
    Frame();
    input.QueueTouch(0, TouchPhase::Began, {2, 2});
    // Finger 1 began a frame earlier, so its cancel can show at once, beside the begin of finger
    // 0. Waiting applies per finger, not to the whole queue.
    input.QueueTouch(1, TouchPhase::Canceled, {1, 1});
    Frame();
    ASSERT_EQ(input.TouchCount(), 2);
    // Touches are listed in the order they began, so finger 1 stays ahead of finger 0.
    EXPECT_EQ(input.Touches()[0].fingerId, 1);
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Canceled);
    EXPECT_EQ(input.Touches()[1].fingerId, 0);
    EXPECT_EQ(input.Touches()[1].phase, TouchPhase::Began);
    Frame();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Stationary);
}

TEST_F(InputTest, LostBeginsAndEndsAreRepaired) {
    input.QueueTouch(4, TouchPhase::Ended, {5, 5});  // nothing to end
    input.QueueTouch(2, TouchPhase::Moved, {7, 7});  // a move without a begin starts the touch
    Frame();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.Touches()[0].fingerId, 2);
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Began);
    input.QueueTouch(2, TouchPhase::Began, {9, 7});  // a second begin continues the touch
    Frame();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Moved);
    // Measured from the move that started the touch: (9, 7) - (7, 7) = (2, 0).
    EXPECT_EQ(input.Touches()[0].deltaPosition, Vector2(2, 0));
}

TEST_F(InputTest, NewTouchOnAFingerThatJustEndedBeginsTheFrameAfter) {
    input.QueueTouch(0, TouchPhase::Began, {1, 1});
    input.QueueTouch(0, TouchPhase::Ended, {1, 1});
    // One finger cannot show Ended and Began together, so these events need three frames: begin,
    // end, begin.
    input.QueueTouch(0, TouchPhase::Began, {50, 50});
    Frame();
    Frame();
    EXPECT_EQ(Finger(0)->phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(Finger(0)->phase, TouchPhase::Began);
    EXPECT_EQ(Finger(0)->position, Vector2(50, 50));
}

TEST_F(InputTest, KeyIsDownForExactlyOneFrame) {
    input.QueueKey(KeyCode::Space, true);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    EXPECT_TRUE(Input::AnyKey());
    EXPECT_TRUE(Input::AnyKeyDown());
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::A));
    Frame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    EXPECT_FALSE(Input::AnyKeyDown());
    input.QueueKey(KeyCode::Space, false);
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    // In the release frame the key already reads as not held, while GetKeyUp is true.
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
    EXPECT_FALSE(Input::AnyKey());
    Frame();
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Space));
}

TEST_F(InputTest, QuickKeyPressIsSpreadOverTwoFramesWithoutHoldingUpOtherKeys) {
    input.QueueKey(KeyCode::Escape, true);
    // This release must wait a frame or the press would be lost. Only Escape waits: the Return
    // press queued behind it still arrives in the first frame.
    input.QueueKey(KeyCode::Escape, false);
    input.QueueKey(KeyCode::Return, true);
    input.QueueKey(KeyCode::Return, true);  // a repeat changes nothing
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Return));
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Escape));
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    // Had the repeated press been kept for later, it would show here as a second down edge.
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Return));
    EXPECT_TRUE(Input::GetKey(KeyCode::Return));
}

TEST_F(InputTest, MouseClickShowsDownThenUpAtTheirOwnPositions) {
    input.QueueMouseButton(0, true, {10, 10});
    input.QueueMouseMove({50, 60});
    input.QueueMouseButton(0, false, {50, 60});
    input.QueueMouseButton(1, true, {50, 60});
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    // Mouse buttons double as key codes, so both queries must agree.
    EXPECT_TRUE(Input::GetKey(KeyCode::Mouse0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(1));  // waits behind the left button's release
    // The queued move comes after the press and waits with the release, so code reacting to the
    // press reads the place where it happened.
    EXPECT_EQ(Input::MousePosition(), Vector3(10, 10, 0));
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Mouse0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    // Unlike keys, mouse buttons keep their order across buttons. The left release takes this
    // frame, which pushes the second button's press to the third.
    EXPECT_FALSE(Input::GetMouseButtonDown(1));
    EXPECT_EQ(Input::MousePosition(), Vector3(50, 60, 0));
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

TEST_F(InputTest, LeftMouseButtonIsFingerZeroWhenSimulatingTouches) {
    ASSERT_TRUE(Application::IsMobilePlatform());
    EXPECT_TRUE(input.SimulateTouchWithMouse());
    input.QueueMouseButton(0, true, {100, 100});
    Frame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(100, 100));
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    input.QueueMouseMove({130, 90});
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // The y part may be negative: (130, 90) - (100, 100) = (30, -10).
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(30, -10));
    input.QueueMouseButton(0, false, {130, 90});
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(Input::TouchCount(), 0);

    // The finger has already been lifted, so there is no touch to cancel. The button keeps working
    // as a mouse button but makes no finger.
    input.SetSimulateTouchWithMouse(false);
    input.QueueMouseButton(0, true, {1, 1});
    Frame();
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, TurningTouchSimulationOffCancelsTheMouseTouch) {
    input.QueueMouseButton(0, true, {5, 5});
    Frame();
    // The button is still held, so no release will end its finger. The system has to end it
    // itself, as Canceled for one frame.
    input.SetSimulateTouchWithMouse(false);
    Frame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    Frame();
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, FirstFingerPressesTheMouseAndTheMouseFollowsTheLastTouch) {
    input.QueueTouch(5, TouchPhase::Began, {100, 100});
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::MousePosition(), Vector3(100, 100, 0));
    EXPECT_EQ(Input::TouchCount(), 1);  // the mouse press makes no second touch

    input.QueueTouch(6, TouchPhase::Began, {300, 400});
    Frame();
    // A second finger moves the pointer but does not press the button again.
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::MousePosition(), Vector3(300, 400, 0));

    input.QueueTouch(6, TouchPhase::Ended, {300, 400});
    Frame();
    EXPECT_TRUE(Input::GetMouseButton(0));  // finger 5 still holds it
    input.QueueTouch(5, TouchPhase::Moved, {120, 100});
    // The touch began in an earlier frame, so its move and end can share this one, and the button
    // is released at (120, 100).
    input.QueueTouch(5, TouchPhase::Ended, {120, 100});
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::MousePosition(), Vector3(120, 100, 0));
    EXPECT_EQ(Input::TouchCount(), 1);

    input.SetSimulateMouseWithTouches(false);
    input.QueueTouch(1, TouchPhase::Began, {7, 7});
    Frame();
    EXPECT_FALSE(Input::GetMouseButton(0));
    // With the simulation off, the new touch leaves the pointer where finger 5 lifted.
    EXPECT_EQ(Input::MousePosition(), Vector3(120, 100, 0));
}

TEST_F(InputTest, BadEventsAreLoggedAndDropped) {
    LogCapture log;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each of the six calls breaks one rule: a negative finger, a NaN coordinate, a button out of
    // range, an infinite coordinate, the None key and a key code out of range. They are rejected
    // while being queued, so the queue is empty before any frame runs.
    input.QueueTouch(-1, TouchPhase::Began, {1, 1});
    input.QueueTouch(0, TouchPhase::Began, {nan, 1});
    input.QueueMouseButton(3, true, {1, 1});
    input.QueueMouseMove({1, std::numeric_limits<float>::infinity()});
    input.QueueKey(KeyCode::None, true);
    input.QueueKey(static_cast<KeyCode>(100000), true);
    EXPECT_EQ(input.QueuedEventCount(), 0u);
    EXPECT_EQ(log.Count(LogType::Error), 6);
    Frame();
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_FALSE(Input::AnyKey());
    // Queries given a button or key code out of range answer false.
    EXPECT_FALSE(Input::GetMouseButton(-1));
    EXPECT_FALSE(Input::GetKey(static_cast<KeyCode>(-5)));

    // A bad index yields a touch with finger -1 and phase Canceled, which cannot be mistaken for a
    // live finger.
    Touch none = Input::GetTouch(0);
    EXPECT_EQ(none.fingerId, -1);
    EXPECT_EQ(none.phase, TouchPhase::Canceled);
    EXPECT_TRUE(log.ContainsSubstring("Input::GetTouch: index 0 out of bounds"));
}

// A plain TEST, since the fixture would construct a runtime. The queries then fall back to neutral
// values: zero, false and the origin.
TEST(InputWithoutRuntime, AnswersNothing) {
    ASSERT_EQ(Runtime::Current(), nullptr);
    EXPECT_EQ(InputSystem::Get(), nullptr);
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::A));
    EXPECT_EQ(Input::MousePosition(), Vector3(0, 0, 0));
}

}  // namespace
}  // namespace engine
