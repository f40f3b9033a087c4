#pragma once
// The desktop backend in one piece, for the program to own: a window (or an off-screen buffer)
// with its renderer installed into the current runtime's render system, the interface drawer,
// the sound device installed into its audio system, SDL's events, and screenshots.
//
// The program's frame, with this backend:
//     backend->PollEvents();   // window events into input and the application callbacks
//     runtime.Step(dt);        // the render system draws the scene into the screen
//     backend->EndFrame();     // the interface over it, the screenshot of this frame, present
//
// Create also sets Screen to the drawable's size (and again after each resize), SystemInfo
// to the renderer's abilities and name (and back to the null backend's when this goes), and
// turns on the left mouse button as finger 0.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/backend/sdl_event_translator.h"

namespace engine::backend {

class GlRenderBackend;
class GlSurface;
class SdlWindow;
class UiRenderer;

struct DesktopOptions {
    bool offscreen = false;  // EGL, no window, no SDL video; for CI and screenshots
    int width = 540;         // window points or off-screen pixels: half a 1080 x 1920 phone
    int height = 960;
    std::string title = "Mower";
    bool vsync = true;
    // The newest OpenGL the renderer may use, major * 10 + minor; 0 for what the driver has.
    // 33 runs it as on a context without compute shaders (kernels on the CPU, instanced draws
    // counted on the CPU).
    int maxGlVersion = 0;
    bool audio = true;               // open the sound device; without it the null backend stays
    std::string audioDriver;         // an SDL audio driver name; empty: SDL's choice
    std::filesystem::path font;      // empty: DejaVu Sans
    std::filesystem::path boldFont;  // empty: DejaVu Sans Bold
};

class DesktopBackend {
public:
    // Null, with a logged error, when there is no runtime or no OpenGL context can be had;
    // a missing sound device only logs (the game plays silent).
    static std::unique_ptr<DesktopBackend> Create(const DesktopOptions& options);
    ~DesktopBackend();
    DesktopBackend(const DesktopBackend&) = delete;
    DesktopBackend& operator=(const DesktopBackend&) = delete;

    // Before each Step. Off screen there are no events.
    void PollEvents();
    // After each Step: the interface, the screenshot asked for this frame, then present.
    void EndFrame();

    // `mower --screenshot FILE --frames N`: EndFrame writes FILE when the runtime's frame count
    // is `frame` (the Nth frame run), window or off-screen.
    void ScreenshotAtFrame(std::filesystem::path file, int64_t frame);
    bool ScreenshotTaken() const { return screenshotTaken; }
    // Writes the screen as drawn so far (call after EndFrame's interface pass, before the next
    // frame: EndFrame does so for ScreenshotAtFrame) as a PNG.
    bool SaveScreenshot(const std::filesystem::path& file);
    // The screen as drawn so far: RGBA8, rows from the bottom.
    std::vector<uint8_t> ReadScreen();
    glm::ivec2 ScreenSize() const;

    bool IsOffscreen() const { return window == nullptr; }
    // The installed renderer while the current runtime's render system still has it, else null.
    GlRenderBackend* Renderer() const;
    UiRenderer& Interface() { return *ui; }
    SdlEventTranslator& Events() { return events; }
    GlSurface& Surface() { return *surface; }

    struct Token {};
    explicit DesktopBackend(Token);

private:
    bool Init(const DesktopOptions& options);
    void UpdateScreen();

    std::shared_ptr<GlSurface> surface;
    std::shared_ptr<SdlWindow> window;
    std::unique_ptr<UiRenderer> ui;
    GlRenderBackend* renderer = nullptr;  // owned by the render system
    SdlEventTranslator events;
    std::optional<std::filesystem::path> screenshotFile;
    int64_t screenshotFrame = -1;
    bool screenshotTaken = false;
};

}  // namespace engine::backend
