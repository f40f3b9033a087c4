#pragma once
// A resizable SDL2 window with an OpenGL core context (4.3 when the driver has it, else 3.3),
// high-DPI aware: the screen is the drawable's pixels, which may be more than the window's
// points, so mouse positions are scaled by PointScale().
#include <cstdint>
#include <memory>
#include <string>

#include "engine/backend/gl_surface.h"

struct SDL_Window;

namespace engine::backend {

class SdlWindow : public GlSurface {
public:
    // Null, with a logged error, when SDL's video or an OpenGL 3.3 core context cannot be had.
    // The context is current on return. `maxGlVersion` as for EglOffscreen::Create.
    static std::shared_ptr<SdlWindow> Create(const std::string& title, int width, int height, bool vsync,
                                             int maxGlVersion = 0);
    ~SdlWindow() override;

    glm::ivec2 Size() const override;
    unsigned Framebuffer() const override { return 0; }
    void MakeCurrent() override;
    void Present() override;

    // Drawable pixels per window point, per axis.
    glm::vec2 PointScale() const;
    uint32_t WindowId() const;
    SDL_Window* Handle() const { return window; }

    struct Token {};
    explicit SdlWindow(Token) {}

private:
    bool Init(const std::string& title, int width, int height, bool vsync, int maxGlVersion);

    SDL_Window* window = nullptr;
    void* context = nullptr;  // SDL_GLContext
};

}  // namespace engine::backend
