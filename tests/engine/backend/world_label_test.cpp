// World-space labels drawn by the interface renderer over the 3D picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "engine/backend/ui_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "tests/engine/backend/gl_fixture.h"

namespace engine::backend {
namespace {

using testing::Near;

const Color kBackground = ColorFromBytes(0, 0, 0);
const Color kRed = ColorFromBytes(230, 40, 40);
const Color kGreen = ColorFromBytes(40, 220, 60);
const Color kBlue = ColorFromBytes(40, 90, 250);

// A 240 x 120 screen seen by a camera at the origin looking along +z over black.
class WorldLabelTest : public testing::GlTest {
protected:
    WorldLabelTest() {
        width = 240;
        height = 120;
    }
    void SetUp() override {
        GlTest::SetUp();
        if (!backend) return;
        camera = MakeCamera(Vec3::zero);
        camera->clearFlags = CameraClearFlags::SolidColor;
        camera->backgroundColor = kBackground;
    }

    // A world-space canvas of `size` units at `scale`, at `position`, facing the camera.
    ui::Canvas* Label(const std::string& name, const Vector3& position, Vector2 size, float scale) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetPosition(position);
        go->transform().SetLocalScale(Vector3(scale));
        auto* canvas = go->AddComponent<ui::Canvas>();
        canvas->SetRenderMode(ui::RenderMode::WorldSpace);
        canvas->rectTransform().SetSizeDelta(size);
        return canvas;
    }
    template <typename T>
    T* Fill(const std::string& name, Component& parent) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetParent(&parent.transform(), false);
        ui::RectTransform::Of(*go).Stretch();
        return go->AddComponent<T>();
    }
    ui::Image* Panel(const std::string& name, Component& parent, Color color) {
        auto* image = Fill<ui::Image>(name, parent);
        image->SetColor(color);
        return image;
    }

    // Where the camera puts a rectangle's corners, as screen pixels: min and max.
    std::pair<Vector2, Vector2> Projected(ui::RectTransform& rect) {
        Vector2 lo(1e9f), hi(-1e9f);
        for (const Vector3& corner : rect.GetWorldCorners()) {
            Vector3 s = camera->WorldToScreenPoint(corner);
            lo = glm::min(lo, Vector2(s));
            hi = glm::max(hi, Vector2(s));
        }
        return {lo, hi};
    }

    int DrawnGraphics() { return backend->Interface().LastDrawnGraphics(); }

    // The box around the pixels that pass `test`; empty (min > max) when none do.
    std::pair<glm::ivec2, glm::ivec2> LitBox(const std::function<bool(Color32)>& test) {
        glm::ivec2 lo(width, height), hi(-1, -1);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (test(Pixel(x, y))) {
                    lo = glm::min(lo, glm::ivec2(x, y));
                    hi = glm::max(hi, glm::ivec2(x, y));
                }
        return {lo, hi};
    }
    static bool Lit(Color32 c) { return c.r + c.g + c.b > 90; }

    Camera* camera = nullptr;
};

// A label in front of the camera fills exactly where its corners project; a nearer label covers
// a farther one whatever their order of creation; an overlay panel covers both.
TEST_F(WorldLabelTest, DrawsWhereItProjectsNearerOverFartherUnderOverlays) {
    ui::Canvas* label = Label("Label", {1.f, 0.5f, 10.f}, {200.f, 100.f}, 0.01f);
    Panel("Fill", *label, kRed);
    Frame();
    auto [lo, hi] = Projected(label->rectTransform());
    ASSERT_GT(hi.x - lo.x, 20.f);  // a real area on the screen, well inside it
    ASSERT_GT(lo.x, 4.f);
    ASSERT_LT(hi.y, static_cast<float>(height) - 4.f);
    EXPECT_EQ(DrawnGraphics(), 1);
    EXPECT_TRUE(Near(PixelAt((lo + hi) * 0.5f), kRed));
    EXPECT_TRUE(Near(PixelAt(lo + Vector2(2.f)), kRed));
    EXPECT_TRUE(Near(PixelAt(hi - Vector2(2.f)), kRed));
    EXPECT_TRUE(Near(PixelAt(lo - Vector2(3.f)), kBackground));
    EXPECT_TRUE(Near(PixelAt(hi + Vector2(3.f)), kBackground));
    EXPECT_TRUE(Near(PixelAt({lo.x - 3.f, (lo.y + hi.y) * 0.5f}), kBackground));
    EXPECT_TRUE(Near(PixelAt({hi.x + 3.f, (lo.y + hi.y) * 0.5f}), kBackground));

    // Nearer, to the lower left, made after: it covers the overlap. Farther and bigger, made
    // last: behind both.
    ui::Canvas* near = Label("Near", {0.5f, 0.f, 8.f}, {100.f, 100.f}, 0.01f);
    Panel("Fill", *near, kGreen);
    ui::Canvas* far = Label("Far", {1.f, 0.5f, 12.f}, {250.f, 100.f}, 0.02f);
    Panel("Fill", *far, kBlue);
    // A thin overlay bar down the screen, over the far label's right edge.
    auto [farLo, farHi] = Projected(far->rectTransform());
    ui::Canvas* overlay = GameObject::Create("Overlay")->AddComponent<ui::Canvas>();
    ui::RectTransform& bar = ui::RectTransform::Of(*GameObject::Create("Bar"));
    bar.transform().SetParent(&overlay->transform(), false);
    bar.SetAnchors({0.f, 0.f}, {0.f, 1.f});
    bar.SetPivot({0.f, 0.5f});
    bar.SetAnchoredPosition({std::floor(farHi.x) - 4.f, 0.f});
    bar.SetSizeDelta({3.f, 0.f});
    bar.gameObject().AddComponent<ui::Image>()->SetColor(Colors::white);
    Frame();
    Reread();
    EXPECT_EQ(DrawnGraphics(), 4);
    auto [nearLo, nearHi] = Projected(near->rectTransform());
    Vector2 overlap = (glm::max(lo, nearLo) + glm::min(hi, nearHi)) * 0.5f;
    ASSERT_TRUE(overlap.x > lo.x && overlap.x < nearHi.x && overlap.y > lo.y && overlap.y < nearHi.y);
    EXPECT_TRUE(Near(PixelAt(overlap), kGreen));
    EXPECT_TRUE(Near(PixelAt(hi - Vector2(2.f)), kRed));
    EXPECT_TRUE(Near(PixelAt({farLo.x + 2.f, farHi.y - 2.f}), kBlue));
    ASSERT_GT(std::floor(farHi.x) - 4.f, hi.x + 1.f);  // the bar misses the red label
    EXPECT_TRUE(Near(PixelAt({std::floor(farHi.x) - 2.5f, (farLo.y + farHi.y) * 0.5f}), Colors::white));
}

// Nothing is drawn for a label behind the camera, one nearer than its near plane, one beside its
// view, or one on a layer the camera does not draw.
TEST_F(WorldLabelTest, LabelsTheCameraCannotShowAreNotDrawn) {
    struct Case {
        const char* name;
        Vector3 position;
        int layer;
    };
    const Case cases[] = {
        {"behind", {0.f, 0.f, -10.f}, 0},
        {"nearer than the near plane", {0.f, 0.f, 0.2f}, 0},
        {"beside the view", {60.f, 0.f, 10.f}, 0},
        {"on a culled layer", {0.f, 0.f, 10.f}, 3},
    };
    camera->cullingMask = ~(1u << 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::Canvas* label = Label(c.name, c.position, {200.f, 100.f}, 0.01f);
        label->gameObject().SetLayer(c.layer);
        Panel("Fill", *label, kRed);
        ui::Text* text = Fill<ui::Text>("Counter", *label);
        text->SetText("0/10");
        text->SetFontSize(40);
        Frame();
        Reread();
        EXPECT_EQ(DrawnGraphics(), 0);
        auto [lo, hi] = LitBox(Lit);
        EXPECT_GT(lo.x, hi.x) << "something lit at " << lo.x << ", " << lo.y;
        Destroy(&label->gameObject());
    }

    // The same label in front of the camera is drawn.
    ui::Canvas* label = Label("front", {0.f, 0.f, 10.f}, {200.f, 100.f}, 0.01f);
    Panel("Fill", *label, kRed);
    Frame();
    EXPECT_EQ(DrawnGraphics(), 1);
}

// The counter's text stays inside its projected rectangle and shrinks with distance: twice as
// far, about half as tall.
TEST_F(WorldLabelTest, TextScalesWithTheProjectedHeight) {
    ui::Canvas* label = Label("Counter", {0.f, 0.f, 6.f}, {200.f, 60.f}, 0.02f);
    ui::Text* text = Fill<ui::Text>("Text", *label);
    text->SetText("0/10");
    text->SetFontSize(40);
    text->SetAlignment(ui::TextAnchor::MiddleCenter);
    Frame();
    auto [rectLo, rectHi] = Projected(label->rectTransform());
    auto [lo, hi] = LitBox(Lit);
    ASSERT_LE(lo.x, hi.x) << "no text drawn";
    EXPECT_GE(static_cast<float>(lo.x), rectLo.x - 1.f);
    EXPECT_LE(static_cast<float>(hi.x), rectHi.x + 1.f);
    EXPECT_GE(static_cast<float>(lo.y), rectLo.y - 1.f);
    EXPECT_LE(static_cast<float>(hi.y), rectHi.y + 1.f);
    const float nearHeight = static_cast<float>(hi.y - lo.y + 1);
    // 40 of the rectangle's 60 units, about two thirds of its projected height.
    EXPECT_GT(nearHeight, 0.3f * (rectHi.y - rectLo.y));

    label->transform().SetPosition({0.f, 0.f, 12.f});
    Frame();
    Reread();
    auto [farLo, farHi] = LitBox(Lit);
    ASSERT_LE(farLo.x, farHi.x) << "no text drawn";
    const float farHeight = static_cast<float>(farHi.y - farLo.y + 1);
    EXPECT_NEAR(farHeight / nearHeight, 0.5f, 0.15f);
}

}  // namespace
}  // namespace engine::backend
