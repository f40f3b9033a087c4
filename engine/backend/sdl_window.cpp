/*
 * Opens an SDL window with its OpenGL context and holds both for the object's life. Create makes
 * the object first and then runs Init, so when a step fails it returns null and the destructor
 * frees whatever had been made by then. Size and PointScale ask SDL on each call, so they follow a
 * resize without being told of it.
 */
#include "engine/backend/sdl_window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include "engine/core/debug.h"

namespace engine::backend {

std::shared_ptr<SdlWindow> SdlWindow::Create(const std::string& title, int width, int height, bool vsync,
                                             int maxGlVersion) {
    auto surface = std::make_shared<SdlWindow>(Token{});
    if (!surface->Init(title, width, height, vsync, maxGlVersion)) return nullptr;
    return surface;
}

bool SdlWindow::Init(const std::string& title, int width, int height, bool vsync, int maxGlVersion) {
    if (width < 1 || height < 1) {
        Debug::LogError("Window: size " + std::to_string(width) + "x" + std::to_string(height) +
                        " is not positive");
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Debug::LogError(std::string("Window: SDL video failed to start: ") + SDL_GetError());
        return false;
    }
    const int versions[][2] = {{4, 3}, {3, 3}};
    for (const auto& v : versions) {
        // 3.3, the renderer's floor, is always asked for last.
        int version = v[0] * 10 + v[1];
        // With a limit of 33 the 4.3 attempt is skipped; 0 means no limit. A limit below 33 still
        // tries 3.3, because the last condition exempts it.
        if (maxGlVersion > 0 && version > maxGlVersion && version > 33) continue;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, v[0]);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, v[1]);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        // The attributes above have to be set before the window opens, as SDL chooses its pixel
        // format from them. A second round finds the window already open and retries only the
        // context.
        if (!window) {
            window =
                SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                 SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
            if (!window) {
                Debug::LogError(std::string("Window: SDL could not open a window: ") + SDL_GetError());
                return false;
            }
        }
        context = SDL_GL_CreateContext(window);
        if (context) break;
    }
    if (!context) {
        Debug::LogError(std::string("Window: no OpenGL 3.3 core context: ") + SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(window, context);
    // Adaptive vsync where the driver has it, plain vsync otherwise.
    if (vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!vsync) SDL_GL_SetSwapInterval(0);
    DetectVersion(maxGlVersion);
    return true;
}

SdlWindow::~SdlWindow() {
    // Either one can be null after a failed Init. The context goes before the window it was made
    // for.
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    // SDL's video stays up for the process, as the EGL display does (egl_offscreen.h): quitting
    // it unloads the GL driver, whose own allocations then read as leaks with no module to name.
}

glm::ivec2 SdlWindow::Size() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    return {w, h};
}

glm::vec2 SdlWindow::PointScale() const {
    int pw = 0, ph = 0, w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &pw, &ph);
    SDL_GetWindowSize(window, &w, &h);
    // A window without a size would divide by zero, so the scale falls back to 1. Otherwise 1600
    // pixels across 800 points give 2.
    if (w < 1 || h < 1) return glm::vec2(1.f);
    return {static_cast<float>(pw) / static_cast<float>(w), static_cast<float>(ph) / static_cast<float>(h)};
}

uint32_t SdlWindow::WindowId() const {
    return SDL_GetWindowID(window);
}

void SdlWindow::MakeCurrent() {
    if (SDL_GL_GetCurrentContext() != context) SDL_GL_MakeCurrent(window, context);
}

void SdlWindow::Present() {
    // The swap needs this window's context to be current, and other code may have switched to
    // another one since the last draw.
    MakeCurrent();
    SDL_GL_SwapWindow(window);
}

}  // namespace engine::backend
