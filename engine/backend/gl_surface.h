#pragma once
// Where frames are drawn: a window or an off-screen buffer, with the OpenGL context that draws
// them. The renderer and the interface drawer share one surface (std::shared_ptr), so the
// context outlives every GL object made in it, whichever of them goes last.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace engine::backend {

class GlSurface {
public:
    virtual ~GlSurface() = default;

    // Drawable size in pixels.
    virtual glm::ivec2 Size() const = 0;
    // The GL framebuffer that is the screen (0 for a window).
    virtual unsigned Framebuffer() const = 0;
    virtual void MakeCurrent() = 0;
    // Shows the frame: swaps a window's buffers, finishes an off-screen frame.
    virtual void Present() = 0;

    // The context's version as major * 10 + minor (45 for 4.5), or less when the surface was
    // asked to stay at or below a version: the renderer then uses only what that version has,
    // whatever the driver could do, which is how the paths for older contexts are run and tested.
    int GlVersion() const { return glVersion; }
    // Compute shaders and shader storage buffers: OpenGL 4.3.
    bool HasCompute() const { return glVersion >= 43; }

    // The screen as drawn so far (read before Present), RGBA8 rows from the bottom.
    std::vector<uint8_t> ReadPixels();

protected:
    // Reads the version of the context made current by the subclass, no higher than `limit`
    // (0: no limit).
    void DetectVersion(int limit = 0);

private:
    int glVersion = 0;
};

}  // namespace engine::backend
