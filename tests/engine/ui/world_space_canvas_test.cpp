#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/ui/button.h"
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

// Without a camera nothing is drawn in the world, so nothing there takes a press, even where
// its canvas units would read as screen pixels under the pointer; an overlay in the same place
// still does.
TEST_F(WorldSpaceCanvasTest, TakesNoPointerHitsWithoutACamera) {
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

// A camera at the origin looking along +z, and signs in front of it: world-space canvases facing
// the camera's way, so their local x and y run along the world's.
class WorldSpacePointerTest : public testing::UiTest {
protected:
    WorldSpacePointerTest() {
        GameObject* go = GameObject::Create("Camera");
        camera = go->AddComponent<Camera>();
        events = MakeEventSystem();
    }

    // A 400 x 200 sign (4 x 2 world units) with its pivot at `position`.
    Canvas* MakeSign(const std::string& name, Vector3 position) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetPosition(position);
        go->transform().SetLocalScale(Vector3(0.01f));
        auto* sign = go->AddComponent<Canvas>();
        sign->SetRenderMode(RenderMode::WorldSpace);
        sign->rectTransform().SetSizeDelta({400.f, 200.f});
        return sign;
    }

    // An image filling the sign.
    Image* Fill(Canvas& sign) {
        RectTransform& rect = MakeRect(sign.gameObject().GetName() + "Fill", sign, {0.f, 0.f}, {0.f, 0.f});
        rect.Stretch();
        return rect.gameObject().AddComponent<Image>();
    }

    // Hit tests see the camera as the last frame drew it.
    void Draw() { RenderSystem::Current()->Render(); }

    Vector2 ScreenOf(Vector3 world) const {
        Vector3 p = camera->WorldToScreenPoint(world);
        return {p.x, p.y};
    }

    Graphic* TopAt(Vector2 screenPoint) {
        auto hits = events->RaycastAll(screenPoint);
        return hits.empty() ? nullptr : hits.front().graphic.Get();
    }

    Camera* camera = nullptr;
    EventSystem* events = nullptr;
};

TEST_F(WorldSpacePointerTest, ButtonTakesATapAtItsProjectedCentreAndNoneBeside) {
    // Turned and tilted, so the hit must be mapped into the plane, not read off the screen.
    Canvas* sign = MakeSign("Sign", {1.f, 0.5f, 10.f});
    sign->transform().SetEulerAngles({10.f, 30.f, 0.f});
    auto* button = MakeWidget<Button>("Button", *sign, {100.f, 50.f}, {80.f, 40.f});
    int clicks = 0;
    auto subscription = button->onClick.Subscribe([&] { ++clicks; });
    UiTestDriver::RunFrames(1);

    const Transform& plane = sign->transform();
    const Vector2 centre = ScreenOf(plane.TransformPoint({100.f, 50.f, 0.f}));
    EXPECT_EQ(TopAt(centre), button->GetComponent<Image>());
    UiTestDriver::ClickAt(centre);
    EXPECT_EQ(clicks, 1);

    // Just outside each edge of the button, still on the sign.
    for (Vector3 beside : {Vector3(55.f, 50.f, 0.f), Vector3(145.f, 50.f, 0.f), Vector3(100.f, 25.f, 0.f),
                           Vector3(100.f, 75.f, 0.f)}) {
        SCOPED_TRACE(std::to_string(beside.x) + ", " + std::to_string(beside.y));
        EXPECT_EQ(TopAt(ScreenOf(plane.TransformPoint(beside))), nullptr);
    }
    // Where the canvas units would read as screen pixels.
    EXPECT_EQ(TopAt({100.f, 50.f}), nullptr);
    UiTestDriver::ClickAt(ScreenOf(plane.TransformPoint({0.f, 0.f, 0.f})));
    EXPECT_EQ(clicks, 1);
}

struct UnseenCase {
    std::string name;
    Vector3 position;
    Vector3 euler;
    friend void PrintTo(const UnseenCase& c, std::ostream* os) { *os << c.name; }
};

class UnseenSignTest : public WorldSpacePointerTest, public ::testing::WithParamInterface<UnseenCase> {};

// A sign whose plane the line through the tap meets, but where nothing is drawn.
TEST_P(UnseenSignTest, TakesNoHit) {
    Canvas* sign = MakeSign("Sign", GetParam().position);
    sign->transform().SetEulerAngles(GetParam().euler);
    Fill(*sign);
    Draw();
    for (Vector2 point : {ScreenCentre(), ScreenCentre() + Vector2(30.f, -20.f)})
        EXPECT_EQ(TopAt(point), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    WorldSpacePointer, UnseenSignTest,
    ::testing::Values(UnseenCase{"BehindTheCamera", {0.f, 0.f, -10.f}, {0.f, 0.f, 0.f}},
                      UnseenCase{"BehindFacingTheCamera", {0.f, 0.f, -10.f}, {0.f, 180.f, 0.f}},
                      UnseenCase{"EdgeOn", {0.f, 0.f, 10.f}, {0.f, 90.f, 0.f}},
                      UnseenCase{"EdgeOnFromAbove", {0.f, 0.f, 10.f}, {90.f, 0.f, 0.f}},
                      // Partly behind the camera: the drawer skips the whole graphic.
                      UnseenCase{"CrossingTheNearPlane", {0.f, 0.f, 1.f}, {0.f, 60.f, 0.f}},
                      UnseenCase{"BeyondTheFarPlane", {0.f, 0.f, 2000.f}, {0.f, 0.f, 0.f}}),
    [](const auto& info) { return info.param.name; });

TEST_F(WorldSpacePointerTest, OverlayIsOverEveryWorldSpaceCanvas) {
    Canvas* sign = MakeSign("Sign", {0.f, 0.f, 10.f});
    Image* world = Fill(*sign);
    // Made before the overlay, and after it: neither wins over the overlay.
    Canvas* overlay = MakeCanvas("Overlay", -10);
    auto* button = MakeWidget<Button>("Button", *overlay, {0.f, 0.f}, {100.f, 100.f});
    Image* later = Fill(*MakeSign("Later", {0.f, 0.f, 5.f}));
    Draw();
    auto hits = events->RaycastAll(ScreenCentre());
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].graphic.Get(), button->GetComponent<Image>());
    EXPECT_EQ(hits[1].graphic.Get(), later);
    EXPECT_EQ(hits[2].graphic.Get(), world);
}

TEST_F(WorldSpacePointerTest, NearerWorldSpaceCanvasIsOnTop) {
    // The near one first, so the canvases' own order would put the far one on top.
    Canvas* nearSign = MakeSign("Near", {0.f, 0.f, 10.f});
    Image* nearFill = Fill(*nearSign);
    Image* farFill = Fill(*MakeSign("Far", {0.f, 0.f, 20.f}));
    Draw();
    EXPECT_EQ(TopAt(ScreenCentre()), nearFill);
    // Moved behind the other, the first sign is under it.
    nearSign->transform().SetPosition({0.f, 0.f, 30.f});
    Draw();
    EXPECT_EQ(TopAt(ScreenCentre()), farFill);
    EXPECT_EQ(events->RaycastAll(ScreenCentre()).size(), 2u);
}

TEST_F(WorldSpacePointerTest, CanvasOutsideTheCullingMaskTakesNoHit) {
    Canvas* sign = MakeSign("Sign", {0.f, 0.f, 10.f});
    sign->gameObject().SetLayer(5);
    Image* fill = Fill(*sign);
    camera->cullingMask = ~(1u << 5);
    Draw();
    EXPECT_EQ(TopAt(ScreenCentre()), nullptr);
    camera->cullingMask = 1u << 5;
    Draw();
    EXPECT_EQ(TopAt(ScreenCentre()), fill);
}

}  // namespace
}  // namespace engine::ui
