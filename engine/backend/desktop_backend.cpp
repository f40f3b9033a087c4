/*
 * Builds a surface, puts a renderer on it, hands that renderer to the render system and then
 * drives each frame around the runtime's step. Because the render system owns the renderer, only a
 * raw pointer stays here, and Renderer() checks it before later use. Size changes found while
 * polling go through UpdateScreen to Screen and the event translator. The destructor undoes the
 * installation before the surface is released.
 */
#include "engine/backend/desktop_backend.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include "engine/audio/audio_system.h"
#include "engine/backend/egl_offscreen.h"
#include "engine/backend/gl_render_backend.h"
#include "engine/backend/screenshot.h"
#include "engine/backend/sdl_audio_backend.h"
#include "engine/backend/sdl_window.h"
#include "engine/backend/ui_renderer.h"
#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/core/runtime.h"
#include "engine/input/input_system.h"
#include "engine/render/null_render_backend.h"
#include "engine/render/render_system.h"
#include "engine/render/system_info.h"

namespace engine::backend {

std::unique_ptr<DesktopBackend> DesktopBackend::Create(const DesktopOptions& options) {
    if (!Runtime::Current()) {
        Debug::LogError("Desktop backend: there is no runtime to install into");
        return nullptr;
    }
    auto backend = std::make_unique<DesktopBackend>(Token{});
    if (!backend->Init(options)) return nullptr;
    return backend;
}

// Both failing returns come before SystemInfo and the render system are touched, so a refused
// backend leaves nothing installed.
bool DesktopBackend::Init(const DesktopOptions& options) {
    if (options.offscreen) {
        surface = EglOffscreen::Create(options.width, options.height, options.maxGlVersion);
    } else {
        window = SdlWindow::Create(options.title, options.width, options.height, options.vsync,
                                   options.maxGlVersion);
        // Both pointers share the one window; off screen `window` stays null, which is what
        // IsOffscreen and PollEvents test.
        surface = window;
    }
    if (!surface) return false;
    auto gl = std::make_unique<GlRenderBackend>(surface);
    if (!gl->IsReady()) return false;
    renderer = gl.get();
    SystemInfo::SetSupportsInstancing(renderer->SupportsInstancing());
    SystemInfo::SetSupportsComputeShaders(renderer->SupportsCompute());
    if (const GLubyte* name = glGetString(GL_RENDERER))
        SystemInfo::SetGraphicsDeviceName(reinterpret_cast<const char*>(name));
    RenderSystem::Ensure()->SetBackend(std::move(gl));

    ui = std::make_unique<UiRenderer>(surface, UiFonts{options.font, options.boldFont});
    if (InputSystem* input = InputSystem::Get()) input->SetSimulateTouchWithMouse(true);
    if (options.audio) {
        SdlAudioOptions audio;
        audio.driver = options.audioDriver;
        if (AudioSystem* system = AudioSystem::Get())
            system->SetBackend(std::make_unique<SdlAudioBackend>(audio));
    }
    UpdateScreen();
    return true;
}

DesktopBackend::DesktopBackend(Token) {}

// When another backend has since been installed, Renderer() is null, and both the render system
// and SystemInfo are left alone.
DesktopBackend::~DesktopBackend() {
    // The renderer's GL objects go while this surface's context still exists.
    if (Renderer()) {
        RenderSystem::Current()->SetBackend(nullptr);
        NullRenderBackend null;
        SystemInfo::SetSupportsInstancing(null.SupportsInstancing());
        SystemInfo::SetSupportsComputeShaders(null.SupportsCompute());
        SystemInfo::SetGraphicsDeviceName(std::string(null.Name()));
    }
    ui.reset();
}

// The stored pointer is only compared, not followed, because it dangles once the render system has
// dropped the renderer.
GlRenderBackend* DesktopBackend::Renderer() const {
    RenderSystem* system = RenderSystem::Current();
    return system && renderer && &system->Backend() == renderer ? renderer : nullptr;
}

glm::ivec2 DesktopBackend::ScreenSize() const {
    return surface->Size();
}

void DesktopBackend::UpdateScreen() {
    glm::ivec2 size = surface->Size();
    // Refresh rate and DPI are passed back as they were; only the size changes.
    Screen::Set(size.x, size.y, Screen::RefreshRate(), Screen::Dpi());
    events.SetScreen(size.y, window ? window->PointScale() : glm::vec2(1.f));
}

void DesktopBackend::PollEvents() {
    if (!window) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // The size is updated before the event is handed on, so its handling sees the new one.
        // Other windows' events skip this but still reach the translator.
        if (e.type == SDL_WINDOWEVENT && e.window.windowID == window->WindowId() &&
            (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED))
            UpdateScreen();
        events.Handle(e);
    }
}

// The order matters: the interface must be drawn to appear in the screenshot, and pixels must be
// read before Present, since a window's back buffer is undefined after a swap.
void DesktopBackend::EndFrame() {
    ui->Draw();
    Runtime* runtime = Runtime::Current();
    // An exact match, so a frame number already passed is not caught up later.
    if (screenshotFile && !screenshotTaken && runtime && runtime->FrameCount() == screenshotFrame)
        screenshotTaken = SaveScreenshot(*screenshotFile);
    surface->Present();
}

void DesktopBackend::ScreenshotAtFrame(std::filesystem::path file, int64_t frame) {
    screenshotFile = std::move(file);
    screenshotFrame = frame;
    screenshotTaken = false;
}

std::vector<uint8_t> DesktopBackend::ReadScreen() {
    return surface->ReadPixels();
}

bool DesktopBackend::SaveScreenshot(const std::filesystem::path& file) {
    glm::ivec2 size = surface->Size();
    std::vector<uint8_t> pixels = surface->ReadPixels();
    // The screen's alpha is whatever blending left; a picture of it is opaque.
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    return WritePng(file, size.x, size.y, pixels);
}

}  // namespace engine::backend
