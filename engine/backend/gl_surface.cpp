/*
 * Finds the context's GL version, capped on request, and copies the surface's framebuffer into
 * memory.
 */
#include "engine/backend/gl_surface.h"

#include <epoxy/gl.h>

namespace engine::backend {

void GlSurface::DetectVersion(int limit) {
    glVersion = epoxy_gl_version();
    // The limit only lowers: 46 with limit 33 becomes 33, while 33 with limit 45 stays 33.
    if (limit > 0 && glVersion > limit) glVersion = limit;
}

std::vector<uint8_t> GlSurface::ReadPixels() {
    MakeCurrent();
    glm::ivec2 size = Size();
    std::vector<uint8_t> pixels(static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * 4u);
    if (pixels.empty()) return pixels;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, Framebuffer());
    // With a larger alignment left set, such as 8, odd widths would get padded rows that overrun
    // the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

}  // namespace engine::backend
