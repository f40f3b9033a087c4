/*
 * Keeps a render texture's pixels in a CPU buffer that exists only while `created` is set. Writers
 * create it on demand and then mark the content changed.
 */
#include "engine/render/render_texture.h"

#include <algorithm>

#include "engine/core/debug.h"

namespace engine {

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format)
    : Texture(width, height, "RenderTexture"), depthBits(depth), textureFormat(format) {
    if (depth != 0 && depth != 16 && depth != 24 && depth != 32) {
        Debug::LogError("RenderTexture: depth " + std::to_string(depth) +
                        " is not 0, 16, 24 or 32; using 24");
        depthBits = 24;
    }
}

bool RenderTexture::Create() {
    if (created) return true;
    // Starts out clear; an early return above keeps existing pixels.
    pixels.assign(static_cast<size_t>(width()) * height(), Colors::clear);
    created = true;
    Touch();
    return true;
}

void RenderTexture::Release() {
    if (!created) return;
    created = false;
    pixels.clear();
    // clear() alone would keep the capacity allocated.
    pixels.shrink_to_fit();
    ReleaseBackendCopy();
}

Color RenderTexture::GetPixel(int x, int y) const {
    if (!created) return Colors::clear;
    // Rows are stored one after another: at width 4, pixel (1, 2) is index 9.
    return pixels[static_cast<size_t>(Wrap(y, height())) * width() + Wrap(x, width())];
}

void RenderTexture::SetPixel(int x, int y, const Color& color) {
    // Checked before Create, so a stray write allocates nothing.
    if (x < 0 || y < 0 || x >= width() || y >= height()) return;
    Create();
    pixels[static_cast<size_t>(y) * width() + x] = color;
    Touch();
}

void RenderTexture::Fill(const Color& color) {
    Create();
    std::fill(pixels.begin(), pixels.end(), color);
    Touch();
}

// Does not mark the content changed; call MarkContentChanged after writing.
std::vector<Color>& RenderTexture::MutablePixels() {
    Create();
    return pixels;
}

}  // namespace engine
