/*
 * Tests vertical scrolling by reading the content's anchored y, which is 0 at the top and 1200 -
 * 400 = 800 at the bottom. The normalized position runs the other way, from 1 at the top to 0 at
 * the bottom. The fixture builds the tree, and the tests move it through setters, through touches
 * that take effect as frames run, or through a linked scrollbar.
 */
#include "engine/ui/scroll_rect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/input/input_system.h"
#include "engine/ui/scrollbar.h"
#include "tests/engine/ui/ui_test_support.h"

namespace engine::ui {
namespace {

// A 400 x 400 viewport at the screen centre (y 760..1160) over 1200-high content pinned to
// its top.
class ScrollRectTest : public testing::UiTest {
protected:
    // Runs after the member initialisers below, so the whole tree exists by now. Anchoring and
    // pivoting the content at its top edge is what makes its anchored y equal the distance
    // scrolled.
    ScrollRectTest() {
        MakeEventSystem();
        viewport.gameObject().AddComponent<Image>();
        content.SetAnchors({0.5f, 1}, {0.5f, 1});
        content.SetPivot({0.5f, 1});
        content.SetAnchoredPosition({0, 0});
        scroll->SetContent(&content);
        scroll->SetHorizontal(false);
    }

    // Declaration order matters here: the viewport is made under the canvas, and the scroll view
    // and the content both need the viewport.
    Canvas* canvas = MakeCanvas();
    RectTransform& viewport = MakeRect("Viewport", *canvas, {0, 0}, {400, 400});
    ScrollRect* scroll = viewport.gameObject().AddComponent<ScrollRect>();
    RectTransform& content = MakeRect("Content", viewport, {0, 0}, {400, 1200});
};

TEST_F(ScrollRectTest, NormalizedPositionRunsFromBottomToTop) {
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1.f);
    scroll->SetVerticalNormalizedPosition(0.f);
    EXPECT_FLOAT_EQ(content.AnchoredPosition().y, 800.f);
    // The offset is (1 - 0.25) * 800 = 600.
    scroll->SetNormalizedPosition({0.f, 0.25f});
    EXPECT_FLOAT_EQ(content.AnchoredPosition().y, 600.f);
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 0.25f);

    // Content shorter than the viewport has nowhere to go.
    content.SetSizeDelta({400, 100});
    content.SetAnchoredPosition({0, 0});
    scroll->SetVerticalNormalizedPosition(0.3f);
    EXPECT_EQ(content.AnchoredPosition(), Vector2(0, 0));
    // With no range to scroll, either end is an acceptable answer, but nothing in between and not
    // NaN.
    float shown = scroll->VerticalNormalizedPosition();
    EXPECT_TRUE(shown == 0.f || shown == 1.f);
}

TEST_F(ScrollRectTest, ClampedDragStopsAtTheEnds) {
    scroll->SetMovementType(ScrollRect::MovementType::Clamped);
    // Without inertia the content rests where the finger left it, so exact positions can be
    // compared.
    scroll->SetInertia(false);
    std::vector<Vector2> reported;
    auto sub = scroll->onValueChanged.Subscribe([&](Vector2 p) { reported.push_back(p); });
    UiTestDriver::Drag({540, 800}, {540, 1100}, 3);  // begins 100 up, then 200 more
    EXPECT_FLOAT_EQ(content.AnchoredPosition().y, 200.f);
    // Steps of 200: the first begins the drag and the other two add 400 to the earlier 200. The
    // sideways part is ignored because horizontal scrolling is off.
    UiTestDriver::Drag({540, 800}, {560, 1400}, 3);
    EXPECT_FLOAT_EQ(content.AnchoredPosition().y, 600.f);
    UiTestDriver::Drag({540, 760}, {540, 1700}, 2);  // far past the bottom end
    EXPECT_FLOAT_EQ(content.AnchoredPosition().y, 800.f);
    EXPECT_EQ(content.AnchoredPosition().x, 0.f);
    ASSERT_FALSE(reported.empty());
    EXPECT_FLOAT_EQ(reported.back().y, 0.f);
}

TEST_F(ScrollRectTest, ElasticDragOverstretchesAndSpringsBack) {
    scroll->SetInertia(false);
    InputSystem& input = *InputSystem::Get();
    // Touches are queued one phase per frame, instead of with Drag, so the position can be read
    // while the finger is still down.
    input.QueueTouch(0, TouchPhase::Began, {540, 1000});
    UiTestDriver::RunFrames(1);
    input.QueueTouch(0, TouchPhase::Moved, {540, 990});  // past the threshold: the drag begins
    UiTestDriver::RunFrames(1);
    input.QueueTouch(0, TouchPhase::Moved, {540, 790});  // pull the top down by 200
    UiTestDriver::RunFrames(1);
    float pulled = content.AnchoredPosition().y;
    EXPECT_LT(pulled, -20.f);
    EXPECT_GT(pulled, -200.f);  // resisted
    input.QueueTouch(0, TouchPhase::Ended, {540, 790});
    // Inertia is off, so the return to the top comes from the elastic pull alone.
    UiTestDriver::RunFrames(120);
    EXPECT_NEAR(content.AnchoredPosition().y, 0.f, 0.5f);
}

TEST_F(ScrollRectTest, InertiaCarriesTheContentOnAndScrollbarFollows) {
    scroll->SetMovementType(ScrollRect::MovementType::Clamped);
    RectTransform& bar = MakeRect("Scrollbar", *canvas, {300, 0}, {20, 400});
    auto* scrollbar = bar.gameObject().AddComponent<Scrollbar>();
    scrollbar->SetDirection(Scrollbar::Direction::BottomToTop);
    scroll->SetVerticalScrollbar(scrollbar);

    UiTestDriver::Drag({540, 800}, {540, 1000}, 4);
    float released = content.AnchoredPosition().y;
    EXPECT_GT(scroll->Velocity().y, 0.f);
    UiTestDriver::RunFrames(30);
    EXPECT_GT(content.AnchoredPosition().y, released);
    // The bar's size is the visible share of the content, 400 / 1200.
    EXPECT_NEAR(scrollbar->Size(), 1.f / 3.f, 1e-3f);
    EXPECT_NEAR(scrollbar->Value(), scroll->VerticalNormalizedPosition(), 1e-4f);

    // On a bottom-to-top bar 0 is the bottom end, offset 800. Setting it must also clear the
    // velocity, or leftover inertia would go on moving the content.
    scrollbar->SetValue(0.f);  // the bar scrolls the view
    EXPECT_FLOAT_EQ(content.AnchoredPosition().y, 800.f);
    EXPECT_EQ(scroll->Velocity(), Vector2(0, 0));
}

}  // namespace
}  // namespace engine::ui
