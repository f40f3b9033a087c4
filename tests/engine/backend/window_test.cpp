#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/input/input.h"
#include "tests/engine/backend/gl_fixture.h"

namespace engine::backend {
namespace {

using testing::Near;

// The window path, where there is a display to open it on (xvfb-run ctest -L gl); skipped on a
// machine without one, where the off-screen tests cover the drawing.
TEST(WindowTest, OpensDrawsAndTakesItsEvents) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        GTEST_SKIP() << "no display to open a window on";
    Runtime runtime;
    DesktopOptions options;
    options.width = 120;
    options.height = 80;
    options.vsync = false;
    options.audio = false;
    auto backend = DesktopBackend::Create(options);
    ASSERT_NE(backend, nullptr);
    EXPECT_FALSE(backend->IsOffscreen());
    glm::ivec2 size = backend->ScreenSize();
    EXPECT_EQ(Screen::Width(), size.x);
    EXPECT_EQ(Screen::Height(), size.y);

    GameObject* go = GameObject::Create("Camera");
    auto* camera = go->AddComponent<Camera>();
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = ColorFromBytes(10, 200, 30);
    backend->PollEvents();
    runtime.Step(1.f / 60.f);
    std::vector<uint8_t> pixels = backend->ReadScreen();
    ASSERT_EQ(pixels.size(), static_cast<size_t>(size.x) * size.y * 4u);
    EXPECT_TRUE(Near(Color32{pixels[0], pixels[1], pixels[2], pixels[3]}, camera->backgroundColor));
    backend->EndFrame();

    // A press in the window, 20 points from its top, is finger 0 that far from the screen's top.
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.x = 30;
    press.button.y = 20;
    ASSERT_EQ(SDL_PushEvent(&press), 1);
    backend->PollEvents();
    runtime.Step(1.f / 60.f);
    ASSERT_EQ(Input::TouchCount(), 1);
    glm::vec2 scale(static_cast<float>(size.x) / 120.f, static_cast<float>(size.y) / 80.f);
    EXPECT_EQ(Input::GetTouch(0).position,
              Vector2(30.f * scale.x, static_cast<float>(size.y) - 20.f * scale.y));
    backend->EndFrame();

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    backend->PollEvents();
    EXPECT_TRUE(runtime.QuitRequested());
}

}  // namespace
}  // namespace engine::backend
