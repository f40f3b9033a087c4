#include <gtest/gtest.h>

#include <array>

#include "engine/ui/layout_group.h"
#include "tests/engine/ui/ui_test_support.h"

namespace engine::ui {
namespace {

void ExpectNear(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

void ExpectCorners(const std::array<Vector3, 4>& actual, const std::array<Vector3, 4>& expected) {
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("corner " + std::to_string(i));
        ExpectNear(actual[i], expected[i]);
    }
}

// A 200 x 60 label at scale 0.05 standing at (10, 5, 20), turned a quarter about the vertical
// so its local right points along world -z: 10 x 3 world units in the x = 10 plane.
class WorldSpaceCanvasTest : public testing::UiTest {
protected:
    WorldSpaceCanvasTest() {
        GameObject* go = GameObject::Create("Label");
        go->transform().SetPosition({10.f, 5.f, 20.f});
        go->transform().SetEulerAngles({0.f, 90.f, 0.f});
        go->transform().SetLocalScale(Vector3(0.05f));
        canvas = go->AddComponent<Canvas>();
        canvas->SetRenderMode(RenderMode::WorldSpace);
        canvas->rectTransform().SetSizeDelta({200.f, 60.f});
    }
    Canvas* canvas = nullptr;
};

TEST_F(WorldSpaceCanvasTest, RectMapsToWorldCornersThroughTheCanvasTransform) {
    RectTransform& root = canvas->rectTransform();
    ExpectCorners(root.GetWorldCorners(),
                  {{{10.f, 3.5f, 25.f}, {10.f, 6.5f, 25.f}, {10.f, 6.5f, 15.f}, {10.f, 3.5f, 15.f}}});
    // The screen does not drive a world-space root: its Transform and size stay as set.
    ExpectNear(root.transform().Position(), {10.f, 5.f, 20.f});
    ExpectNear(root.transform().LocalScale(), Vector3(0.05f));
    EXPECT_EQ(root.GetRect(), (Rect{-100.f, -30.f, 200.f, 60.f}));
    Screen::Set(540, 960);
    EXPECT_EQ(root.GetRect(), (Rect{-100.f, -30.f, 200.f, 60.f}));

    // A corner badge pinned to the upper right, 40 x 20 in canvas units (2 x 1 in the world);
    // its Transform agrees with the corners (its pivot is its upper-right corner).
    RectTransform& badge = MakeRect("Badge", *canvas, {0.f, 0.f}, {40.f, 20.f});
    badge.SetAnchors({1.f, 1.f}, {1.f, 1.f});
    badge.SetPivot({1.f, 1.f});
    std::array<Vector3, 4> corners = badge.GetWorldCorners();
    ExpectCorners(corners,
                  {{{10.f, 5.5f, 17.f}, {10.f, 6.5f, 17.f}, {10.f, 6.5f, 15.f}, {10.f, 5.5f, 15.f}}});
    ExpectNear(badge.transform().Position(), corners[2]);

    // The label turning (as a look-at does) carries its children with it.
    canvas->transform().SetEulerAngles({0.f, 0.f, 0.f});
    ExpectCorners(badge.GetWorldCorners(),
                  {{{13.f, 5.5f, 20.f}, {13.f, 6.5f, 20.f}, {15.f, 6.5f, 20.f}, {15.f, 5.5f, 20.f}}});
}

// Layout groups lay out in the canvas's units, as on an overlay.
TEST_F(WorldSpaceCanvasTest, LayoutGroupsWorkInCanvasUnits) {
    canvas->transform().SetEulerAngles({0.f, 0.f, 0.f});
    auto* row = canvas->gameObject().AddComponent<HorizontalLayoutGroup>();
    row->SetChildForceExpandWidth(true);
    row->SetChildControlWidth(true);
    row->SetChildControlHeight(true);
    MakeRect("Sign", *canvas, {0.f, 0.f}, {10.f, 10.f});
    RectTransform& counter = MakeRect("Counter", *canvas, {0.f, 0.f}, {10.f, 10.f});
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(counter.GetWorldRect(), (Rect{0.f, -30.f, 100.f, 60.f}));
    ExpectCorners(counter.GetWorldCorners(),
                  {{{10.f, 3.5f, 20.f}, {10.f, 6.5f, 20.f}, {15.f, 6.5f, 20.f}, {15.f, 3.5f, 20.f}}});
}

// A label in the world never takes a screen press, even where its canvas units would read as
// screen pixels under the pointer; an overlay in the same place still does.
TEST_F(WorldSpaceCanvasTest, TakesNoScreenPointerHits) {
    EventSystem* events = MakeEventSystem();
    RectTransform& panel = MakeRect("Panel", *canvas, {0.f, 0.f}, {0.f, 0.f});
    panel.Stretch();
    panel.gameObject().AddComponent<Image>();
    EXPECT_TRUE(events->RaycastAll({10.f, 10.f}).empty());

    canvas->SetRenderMode(RenderMode::ScreenSpaceOverlay);
    canvas->gameObject().AddComponent<CanvasScaler>();
    ASSERT_EQ(events->RaycastAll(ScreenCentre()).size(), 1u);
    EXPECT_EQ(events->RaycastAll(ScreenCentre()).front().graphic.Get(),
              panel.gameObject().GetComponent<Image>());
}

}  // namespace
}  // namespace engine::ui
