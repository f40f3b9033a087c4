#pragma once
// An off-screen OpenGL context on EGL, for CI and screenshots: Mesa's surfaceless platform (its
// software renderer is enough), else the default display with a small pbuffer. The "screen" is
// a framebuffer object of the asked size with a depth buffer.
//
// The EGL display is opened once per process and never terminated: terminating unloads the
// driver, whose own allocations then show up as leaks under the sanitizers with no module to
// name. Contexts come and go with their surfaces.
#include <memory>
#include <string>

#include "engine/backend/gl_surface.h"

namespace engine::backend {

class EglOffscreen : public GlSurface {
public:
    // Null, with a logged error, when no EGL display or OpenGL 3.3 core context can be had.
    // The context is current on return. `maxGlVersion` (major * 10 + minor, 0 for none) caps
    // the version asked for and reported (GlSurface::GlVersion).
    static std::shared_ptr<EglOffscreen> Create(int width, int height, int maxGlVersion = 0);
    ~EglOffscreen() override;

    glm::ivec2 Size() const override { return size; }
    unsigned Framebuffer() const override { return framebuffer; }
    void MakeCurrent() override;
    void Present() override;

    // The driver's name, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
    const std::string& RendererName() const { return renderer; }

    struct Token {};
    explicit EglOffscreen(Token) {}

private:
    bool Init(int width, int height, int maxGlVersion);

    void* context = nullptr;  // EGLContext
    void* pbuffer = nullptr;  // EGLSurface, only where surfaceless is missing
    unsigned framebuffer = 0, colorBuffer = 0, depthBuffer = 0;
    glm::ivec2 size{0};
    std::string renderer;
};

}  // namespace engine::backend
