/*
 * Checks how anchors, pivot, size, scale and the canvas scaler combine into a rectangle on the
 * screen, and how that rectangle stays in step with the Transform. The tests place rectangles
 * under a canvas with a 1080 x 1920 reference size, then change the screen, the scaler, a parent
 * or the Transform and compare with values worked out by hand. GetRect is in local units around
 * the pivot, while GetWorldRect is in screen pixels.
 */
#include "engine/ui/rect_transform.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/ui/ui_test_support.h"

namespace engine::ui {
namespace {

using testing::UiTest;

void ExpectRect(Rect actual, Rect expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.width, expected.width, 1e-3f);
    EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

class RectTransformTest : public UiTest {
protected:
    Canvas* canvas = MakeCanvas();
};

TEST_F(RectTransformTest, ScalerMapsReferencePixelsOnTwoScreens) {
    RectTransform& centred = MakeRect("Centred", *canvas, {100, -200}, {200, 100});
    RectTransform& strip = MakeRect("Strip", *canvas, {0, 20}, {-40, 150});
    // Changing anchors or pivot keeps the anchored position and size delta. The strip is then 1080
    // - 40 = 1040 wide, with its bottom edge 20 above the screen's.
    strip.SetAnchors({0, 0}, {1, 0});
    strip.SetPivot({0.5f, 0});

    ExpectRect(canvas->rectTransform().GetWorldRect(), {0, 0, 1080, 1920});
    ExpectRect(centred.GetWorldRect(), {540, 710, 200, 100});
    ExpectRect(strip.GetWorldRect(), {20, 20, 1040, 150});
    // The Transform sits at the pivot, in screen pixels: 540 + 100 = 640 and 960 - 200 = 760.
    EXPECT_NEAR(centred.transform().Position().x, 640.f, 1e-3f);
    EXPECT_NEAR(centred.transform().Position().y, 760.f, 1e-3f);

    Screen::Set(540, 960);
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 0.5f);
    ExpectRect(canvas->rectTransform().GetWorldRect(), {0, 0, 540, 960});
    ExpectRect(centred.GetRect(), {-100, -50, 200, 100});  // reference units do not change
    ExpectRect(centred.GetWorldRect(), {270, 355, 100, 50});
    ExpectRect(strip.GetWorldRect(), {10, 10, 520, 75});
    EXPECT_NEAR(centred.transform().Position().x, 320.f, 1e-3f);
    EXPECT_NEAR(centred.transform().Position().y, 380.f, 1e-3f);
}

TEST_F(RectTransformTest, ScaleFactorFollowsTheMatchMode) {
    auto* scaler = canvas->GetComponent<CanvasScaler>();
    struct Case {
        int width, height;
        CanvasScaler::ScreenMatchMode mode;
        float match;
        float scale;
    };
    using M = CanvasScaler::ScreenMatchMode;
    // A 1920 x 1080 screen gives ratios of 1.7778 for the width and 0.5625 for the height. Their
    // product is 1, so a match of 0.5 gives scale 1. Expand takes the smaller ratio and Shrink the
    // larger.
    const Case cases[] = {
        {1080, 1920, M::MatchWidthOrHeight, 0.f, 1.f},   {1440, 2560, M::MatchWidthOrHeight, 0.f, 4.f / 3.f},
        {1080, 2400, M::MatchWidthOrHeight, 0.f, 1.f},    // a taller phone keeps the width
        {1080, 2400, M::MatchWidthOrHeight, 1.f, 1.25f},  // or matches the height
        {1920, 1080, M::MatchWidthOrHeight, 0.5f, 1.f},   // halfway in log space
        {1920, 1080, M::Expand, 0.f, 0.5625f},           {1920, 1080, M::Shrink, 0.f, 1920.f / 1080.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Screen::Set(c.width, c.height);
        scaler->SetScreenMatchMode(c.mode);
        scaler->SetMatchWidthOrHeight(c.match);
        EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-4f);
        // In every mode the canvas size times the scale must cover the screen exactly. With Expand
        // the canvas is 1920 / 0.5625 = 3413.3 wide.
        Vector2 reference = canvas->rectTransform().GetRect().Size();
        EXPECT_NEAR(reference.x * c.scale, static_cast<float>(c.width), 1e-2f);
        EXPECT_NEAR(reference.y * c.scale, static_cast<float>(c.height), 1e-2f);
    }
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ConstantPixelSize);
    scaler->SetScaleFactor(2.f);
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 2.f);
    scaler->SetEnabled(false);
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 1.f);
}

TEST_F(RectTransformTest, ChildrenArePlacedThroughTheirParentsPivotAnchorsAndScale) {
    RectTransform& panel = MakeRect("Panel", *canvas, {-300, 200}, {600, 400});
    panel.SetPivot({0, 1});
    RectTransform& corner = MakeRect("Corner", panel, {-10, -10}, {50, 50});
    corner.SetAnchors({1, 1}, {1, 1});
    corner.SetPivot({1, 1});
    // The panel's pivot is its top left corner, at (540 - 300, 960 + 200) = (240, 1160). The
    // corner box hangs from the panel's top right, (840, 1160), so its own top right is at (830,
    // 1150).
    ExpectRect(panel.GetWorldRect(), {240, 760, 600, 400});
    ExpectRect(corner.GetWorldRect(), {780, 1100, 50, 50});

    panel.transform().SetLocalScale({2, 2, 1});
    // The pivot (240, 1160) stays in place while the panel doubles. The inset of 10 doubles too,
    // so the corner box starts at 240 + 1200 - 20 - 100 = 1320.
    ExpectRect(panel.GetWorldRect(), {240, 360, 1200, 800});
    ExpectRect(corner.GetWorldRect(), {1320, 1040, 100, 100});
    EXPECT_EQ(corner.GetWorldScale(), Vector2(2, 2));

    // Stretched to the parent with insets; negative scale mirrors about the pivot.
    panel.transform().SetLocalScale({1, 1, 1});
    RectTransform& inset = MakeRect("Inset", panel, {0, 0}, {0, 0});
    inset.Stretch();
    inset.SetOffsetMin({10, 20});
    inset.SetOffsetMax({-30, -40});
    ExpectRect(inset.GetWorldRect(), {250, 780, 560, 340});
    // The anchors stay stretched over the parent's 600, so a width of 100 amounts to a size delta
    // of -500.
    inset.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 100);
    EXPECT_NEAR(inset.GetRect().width, 100.f, 1e-3f);
    // The pivot is the box's right edge at x 830, so mirroring moves it to 830..880. The reported
    // width stays positive.
    corner.transform().SetLocalScale({-1, 1, 1});
    ExpectRect(corner.GetWorldRect(), {830, 1100, 50, 50});
}

TEST_F(RectTransformTest, ContainsScreenPointIncludesEdgesOnly) {
    RectTransform& box = MakeRect("Box", *canvas, {0, 0}, {100, 100});  // 490..590, 910..1010
    struct Case {
        Vector2 point;
        bool inside;
    };
    const Case cases[] = {{{540, 960}, true},     {{490, 910}, true},      {{590, 1010}, true},
                          {{489.9f, 960}, false}, {{540, 1010.1f}, false}, {{0, 0}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.point.x << "," << c.point.y);
        EXPECT_EQ(RectTransformUtility::RectangleContainsScreenPoint(box, c.point), c.inside);
    }
    Vector2 local;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(box, {560, 930}, local));
    // Local points are measured from the pivot, here the centre (540, 960).
    EXPECT_EQ(local, Vector2(20, -30));
}

TEST_F(RectTransformTest, TransformWritesMoveTheAnchoredPosition) {
    RectTransform& box = MakeRect("Box", *canvas, {100, 50}, {10, 10});
    // The result is dropped: the call is there to work out the placement before the Transform is
    // read.
    box.GetWorldRect();
    EXPECT_EQ(box.transform().LocalPosition(), Vector3(100, 50, 0));

    // A tween writes the Transform: the rectangle follows.
    box.transform().SetLocalPosition({-20, 30, 5});
    EXPECT_EQ(box.GetWorldRect().Center(), Vector2(520, 990));
    EXPECT_EQ(box.AnchoredPosition(), Vector2(-20, 30));
    EXPECT_EQ(box.transform().LocalPosition().z, 5.f);

    // The anchored position wins when it is set after.
    box.transform().SetLocalPosition({0, 0, 0});
    box.SetAnchoredPosition({7, 8});
    EXPECT_EQ(box.GetWorldRect().Center(), Vector2(547, 968));

    // Reparenting that keeps the world position keeps the screen position.
    RectTransform& panel = MakeRect("Panel", *canvas, {200, 200}, {100, 100});
    // Keeping the world position depends on where the new parent is, so the panel is placed before
    // the move.
    panel.GetWorldRect();
    box.transform().SetParent(&panel.transform(), true);
    EXPECT_EQ(box.GetWorldRect().Center(), Vector2(547, 968));
    // The panel is centred at (740, 1160), so 547 - 740 = -193 and 968 - 1160 = -192.
    EXPECT_EQ(box.AnchoredPosition(), Vector2(-193, -192));
}

TEST_F(RectTransformTest, ObjectWithoutRectParentIsPlacedAgainstTheScreen) {
    GameObject* loose = GameObject::Create("Loose");
    RectTransform& rect = RectTransform::Of(*loose);
    rect.SetSizeDelta({20, 20});
    ExpectRect(rect.GetWorldRect(), {530, 950, 20, 20});
    // A second call returns the component already there instead of adding another.
    EXPECT_EQ(&RectTransform::Of(*loose), &rect);
}

TEST_F(RectTransformTest, NestedCanvasLaysOutUnderItsRoot) {
    RectTransform& holder = MakeRect("Holder", *canvas, {0, 0}, {200, 200});
    auto* inner = holder.gameObject().AddComponent<Canvas>();
    EXPECT_FALSE(inner->IsRootCanvas());
    EXPECT_EQ(&inner->RootCanvas(), canvas);
    ExpectRect(holder.GetWorldRect(), {440, 860, 200, 200});
    Screen::Set(540, 960);
    EXPECT_FLOAT_EQ(inner->ScaleFactor(), 0.5f);
    // The inner canvas shares the root's 0.5 and must not apply it again, or the holder would be
    // 50 wide instead of 100.
    ExpectRect(holder.GetWorldRect(), {220, 430, 100, 100});
}

}  // namespace
}  // namespace engine::ui
