#include "engine/backend/ui_renderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>

#include "engine/backend/sprite_library.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask_2d.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "tests/engine/backend/gl_fixture.h"

namespace engine::backend {
namespace {

using testing::Near;

const Color kBackground = ColorFromBytes(0, 0, 0);
const Color kPanel = ColorFromBytes(51, 153, 255);

// A 240 x 120 screen over a black camera, one canvas in screen pixels and an event system.
class UiTest : public testing::GlTest {
protected:
    UiTest() {
        width = 240;
        height = 120;
    }
    void SetUp() override {
        GlTest::SetUp();
        if (!backend) return;
        Camera* camera = MakeCamera({0.f, 0.f, -10.f});
        camera->clearFlags = CameraClearFlags::SolidColor;
        camera->backgroundColor = kBackground;
        GameObject* root = GameObject::Create("Canvas");
        canvas = root->AddComponent<ui::Canvas>();
        GameObject::Create("EventSystem")->AddComponent<ui::EventSystem>();
    }

    // A rectangle with its lower-left corner at `min` (screen pixels) of `size`, under `parent`.
    ui::RectTransform& Rect(const std::string& name, Component& parent, Vector2 min, Vector2 size) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetParent(&parent.transform(), false);
        ui::RectTransform& rect = ui::RectTransform::Of(*go);
        rect.SetAnchors(Vector2(0.f), Vector2(0.f));
        rect.SetPivot(Vector2(0.f));
        rect.SetAnchoredPosition(min);
        rect.SetSizeDelta(size);
        return rect;
    }
    ui::Image* Panel(const std::string& name, Component& parent, Vector2 min, Vector2 size,
                     Color color = kPanel) {
        auto* image = Rect(name, parent, min, size).gameObject().AddComponent<ui::Image>();
        image->SetColor(color);
        return image;
    }

    // A mouse event as SDL reports it: window points from the top-left.
    void Mouse(Uint32 type, Vector2 screen) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = static_cast<Sint32>(screen.x);
            e.motion.y = static_cast<Sint32>(static_cast<float>(height) - screen.y);
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = static_cast<Sint32>(screen.x);
            e.button.y = static_cast<Sint32>(static_cast<float>(height) - screen.y);
        }
        backend->Events().Handle(e);
    }

    int CountPixels(int x0, int y0, int x1, int y1, const std::function<bool(Color32)>& test) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (test(Pixel(x, y))) ++n;
        return n;
    }

    ui::Canvas* canvas = nullptr;
};

// The button draws where its rectangle is; pressing it there with the mouse (through SDL's
// events, the input system and the event system) tints it while held and clicks it on release.
TEST_F(UiTest, ButtonDrawsAndAClickAtItsRectPressesIt) {
    ui::Image* image = Panel("Play", *canvas, {20.f, 30.f}, {80.f, 40.f});
    auto* button = image->gameObject().AddComponent<ui::Button>();
    int clicks = 0;
    button->onClick.Add([&] { ++clicks; });
    Frame();
    EXPECT_TRUE(Near(Pixel(60, 50), kPanel));
    EXPECT_TRUE(Near(Pixel(150, 50), kBackground));
    EXPECT_TRUE(Near(Pixel(60, 80), kBackground));

    Mouse(SDL_MOUSEBUTTONDOWN, {60.f, 50.f});
    Frame();
    Reread();
    // Held down: the pressed tint multiplies the colour.
    EXPECT_TRUE(Near(Pixel(60, 50), kPanel * ColorFromBytes(200, 200, 200)));
    EXPECT_EQ(clicks, 0);
    Mouse(SDL_MOUSEBUTTONUP, {60.f, 50.f});
    Frame();
    EXPECT_EQ(clicks, 1);

    // A press beside the rectangle does nothing.
    Mouse(SDL_MOUSEBUTTONDOWN, {110.f, 50.f});
    Frame();
    Mouse(SDL_MOUSEBUTTONUP, {110.f, 50.f});
    Frame();
    EXPECT_EQ(clicks, 1);
}

// Rich-text colour tags: each run in its colour, side by side in the label's rectangle.
TEST_F(UiTest, TextRunsDrawInTheirColours) {
    auto* label = Rect("Label", *canvas, {10.f, 40.f}, {220.f, 50.f}).gameObject().AddComponent<ui::Text>();
    label->SetFontSize(32);
    label->SetText("<color=#FF2020>RED</color> <color=#20FF20>GREEN</color>");
    Frame();
    auto red = [](Color32 c) { return c.r > 150 && c.g < 90 && c.b < 90; };
    auto green = [](Color32 c) { return c.g > 150 && c.r < 90 && c.b < 90; };
    // "RED " takes about the left third of the text.
    int redLeft = CountPixels(10, 40, 80, 90, red), redRight = CountPixels(90, 40, 230, 90, red);
    int greenLeft = CountPixels(10, 40, 70, 90, green), greenRight = CountPixels(90, 40, 230, 90, green);
    EXPECT_GT(redLeft, 40);
    EXPECT_EQ(redRight, 0);
    EXPECT_EQ(greenLeft, 0);
    EXPECT_GT(greenRight, 60);
    // Upper-left alignment: nothing in the lower part of the rectangle.
    EXPECT_EQ(CountPixels(10, 0, 230, 40, [](Color32 c) { return c.r + c.g + c.b > 60; }), 0);

    // Centred, the same words move toward the middle.
    label->SetText("<color=#FF2020>RED</color>");
    label->SetAlignment(ui::TextAnchor::MiddleCenter);
    Frame();
    Reread();
    EXPECT_EQ(CountPixels(10, 40, 80, 90, red), 0);
    EXPECT_GT(CountPixels(90, 40, 150, 90, red), 40);
}

// Filled images show their share: horizontal from the left, radial from the top clockwise
// (the first quarter is the top-right one); a mask cuts what lies outside it.
TEST_F(UiTest, FilledImagesAndMasks) {
    ui::Image* bar = Panel("Bar", *canvas, {10.f, 10.f}, {100.f, 20.f});
    bar->SetType(ui::Image::Type::Filled);
    bar->SetFillMethod(ui::Image::FillMethod::Horizontal);
    bar->SetFillAmount(0.5f);
    ui::Image* clock = Panel("Clock", *canvas, {130.f, 10.f}, {60.f, 60.f});
    clock->SetType(ui::Image::Type::Filled);
    clock->SetFillMethod(ui::Image::FillMethod::Radial360);
    clock->SetFillOrigin(ui::Image::Origin360Top);
    clock->SetFillAmount(0.25f);
    ui::RectTransform& window = Rect("Window", *canvas, {10.f, 80.f}, {50.f, 30.f});
    window.gameObject().AddComponent<ui::RectMask2D>();
    Panel("Wide", window, {0.f, 0.f}, {200.f, 30.f});
    Frame();

    EXPECT_TRUE(Near(Pixel(30, 20), kPanel));
    EXPECT_TRUE(Near(Pixel(90, 20), kBackground));
    EXPECT_TRUE(Near(Pixel(175, 55), kPanel));       // top right
    EXPECT_TRUE(Near(Pixel(145, 55), kBackground));  // top left
    EXPECT_TRUE(Near(Pixel(175, 25), kBackground));  // bottom right
    EXPECT_TRUE(Near(Pixel(30, 95), kPanel));
    EXPECT_TRUE(Near(Pixel(100, 95), kBackground));  // past the mask
}

// A slider's fill follows its value; a toggle's mark shows only while on, and a click flips it.
TEST_F(UiTest, SliderAndToggleDrawTheirState) {
    ui::Image* track = Panel("Track", *canvas, {10.f, 10.f}, {200.f, 20.f}, ColorFromBytes(90, 90, 90));
    auto* slider = track->gameObject().AddComponent<ui::Slider>();
    ui::RectTransform& fill = Rect("Fill", *track, {0.f, 0.f}, {0.f, 0.f});
    fill.gameObject().AddComponent<ui::Image>()->SetColor(ColorFromBytes(250, 160, 20));
    slider->SetFillRect(&fill);
    slider->SetValue(0.25f);

    ui::Image* box = Panel("Box", *canvas, {10.f, 60.f}, {40.f, 40.f}, ColorFromBytes(90, 90, 90));
    auto* toggle = box->gameObject().AddComponent<ui::Toggle>();
    ui::Image* mark = Panel("Mark", *box, {10.f, 10.f}, {20.f, 20.f}, ColorFromBytes(20, 220, 90));
    toggle->SetMark(mark);
    toggle->SetIsOn(false);
    Frame();
    EXPECT_TRUE(Near(Pixel(20, 20), ColorFromBytes(250, 160, 20)));
    EXPECT_TRUE(Near(Pixel(120, 20), ColorFromBytes(90, 90, 90)));
    EXPECT_TRUE(Near(Pixel(30, 80), ColorFromBytes(90, 90, 90)));

    Mouse(SDL_MOUSEBUTTONDOWN, {30.f, 80.f});
    Frame();
    Mouse(SDL_MOUSEBUTTONUP, {30.f, 80.f});
    Frame();
    Reread();
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_TRUE(Near(Pixel(30, 80), ColorFromBytes(20, 220, 90)));
}

// A sprite is drawn the right way up (its bottom-left texel at the rectangle's bottom-left),
// group alpha fades it, and an unknown sprite name is a plain fill.
TEST_F(UiTest, SpritesAndGroupAlpha) {
    auto picture = std::make_shared<Texture2D>(2, 2);
    picture->filterMode = FilterMode::Point;
    picture->SetPixel(0, 0, Colors::red);
    picture->SetPixel(1, 0, Colors::green);
    picture->SetPixel(0, 1, Colors::blue);
    picture->SetPixel(1, 1, Colors::white);
    picture->Apply();
    SpriteLibrary::Register("test/quarters", picture);
    ui::Image* image = Panel("Picture", *canvas, {10.f, 10.f}, {40.f, 40.f}, Colors::white);
    image->SetSprite("test/quarters");
    ui::Image* plain = Panel("Plain", *canvas, {100.f, 10.f}, {40.f, 40.f});
    plain->SetSprite("no such sprite");
    ui::Image* faded = Panel("Faded", *canvas, {160.f, 10.f}, {40.f, 40.f}, Colors::white);
    faded->gameObject().AddComponent<ui::CanvasGroup>()->SetAlpha(0.5f);
    Frame();
    EXPECT_TRUE(Near(Pixel(20, 20), Colors::red));
    EXPECT_TRUE(Near(Pixel(40, 20), Colors::green));
    EXPECT_TRUE(Near(Pixel(20, 40), Colors::blue));
    EXPECT_TRUE(Near(Pixel(40, 40), Colors::white));
    EXPECT_TRUE(Near(Pixel(120, 30), kPanel));
    EXPECT_TRUE(Near(Pixel(180, 30), Color(0.5f, 0.5f, 0.5f, 1.f), 4));
    SpriteLibrary::Clear();
}

}  // namespace
}  // namespace engine::backend
