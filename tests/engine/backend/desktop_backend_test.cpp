#include "engine/backend/desktop_backend.h"

#include <gtest/gtest.h>

#include <stb_image.h>

#include "engine/backend/gl_render_backend.h"
#include "engine/core/debug.h"
#include "engine/input/input_system.h"
#include "engine/render/null_render_backend.h"
#include "engine/render/render_system.h"
#include "engine/render/system_info.h"
#include "tests/engine/backend/gl_fixture.h"
#include "tests/support/temp_dir.h"

namespace engine::backend {
namespace {

using testing::GlTest;
using testing::Near;

TEST_F(GlTest, CreateInstallsIntoTheRuntime) {
    EXPECT_EQ(Screen::Width(), kWidth);
    EXPECT_EQ(Screen::Height(), kHeight);
    EXPECT_TRUE(backend->IsOffscreen());
    ASSERT_NE(backend->Renderer(), nullptr);
    EXPECT_EQ(RenderSystem::Current()->Backend().Name(), "OpenGL");
    EXPECT_FALSE(SystemInfo::GraphicsDeviceName().empty());
    EXPECT_TRUE(InputSystem::Get()->SimulateTouchWithMouse());
    EXPECT_GE(backend->Surface().GlVersion(), 33);

    // Gone before the runtime: the render system falls back to the null backend and frames go on.
    backend.reset();
    EXPECT_EQ(RenderSystem::Current()->Backend().Name(), "Null");
    runtime.Step(1.f / 60.f);
}

// The PNG of frame N is written at the end of frame N, top row first, and not before.
TEST_F(GlTest, ScreenshotOfFrameN) {
    engine::testing::TempDir dir;
    auto file = dir.path() / "shots" / "frame.png";
    Camera* camera = MakeCamera({0.f, 0.f, -5.f});
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = ColorFromBytes(20, 40, 60);
    // The lower half of the screen in red, so the picture's orientation shows.
    camera->rect = {0.f, 0.f, 1.f, 0.5f};
    backend->ScreenshotAtFrame(file, 3);
    Frame(2);
    EXPECT_FALSE(std::filesystem::exists(file));
    camera->backgroundColor = ColorFromBytes(200, 10, 10);
    Frame();
    ASSERT_TRUE(backend->ScreenshotTaken());
    ASSERT_TRUE(std::filesystem::exists(file));
    Frame();

    int w = 0, h = 0, channels = 0;
    stbi_uc* png = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    ASSERT_NE(png, nullptr);
    std::unique_ptr<stbi_uc, void (*)(void*)> owner(png, stbi_image_free);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    auto at = [&](int x, int row) {
        const stbi_uc* p = png + (static_cast<size_t>(row) * w + x) * 4u;
        return Color32{p[0], p[1], p[2], p[3]};
    };
    EXPECT_TRUE(Near(at(5, h - 3), ColorFromBytes(200, 10, 10)));  // bottom rows: the camera's half
    EXPECT_TRUE(Near(at(5, 2), Colors::black));                    // top rows: no camera there
    EXPECT_EQ(at(5, 2).a, 255);
}

TEST(DesktopBackendTest, NeedsARuntime) {
    LogCapture log;
    DesktopOptions options;
    options.offscreen = true;
    options.audio = false;
    EXPECT_EQ(DesktopBackend::Create(options), nullptr);
    EXPECT_TRUE(log.ContainsSubstring("no runtime"));
}

TEST(DesktopBackendTest, RefusesABadOffscreenSize) {
    Runtime runtime;
    LogCapture log;
    DesktopOptions options;
    options.offscreen = true;
    options.audio = false;
    options.width = 0;
    EXPECT_EQ(DesktopBackend::Create(options), nullptr);
    EXPECT_TRUE(log.ContainsSubstring("outside 1..16384"));
}

}  // namespace
}  // namespace engine::backend
