/*
 * Stores texels row by row in one array and reads them back singly or blended. Sizes go through
 * CheckedSize before the array is allocated, so its length follows the checked size and not the
 * requested one. Reads map outside coordinates back in by wrapMode, while single-texel writes
 * there are dropped. Of the Texture2D methods here, only Reinitialize calls Touch; after other
 * writes the caller uses Apply.
 */
#include "engine/render/texture.h"

#include <algorithm>
#include <cstring>

#include "engine/core/debug.h"

namespace engine {

namespace {
// Logs a size out of range and returns the nearest allowed one: 0 becomes 1 and 10000 becomes
// 8192.
int CheckedSize(int value, const char* what, const char* axis) {
    if (value < 1 || value > Texture::kMaxSize) {
        Debug::LogError(std::string(what) + ": " + axis + " " + std::to_string(value) + " is outside 1.." +
                        std::to_string(Texture::kMaxSize));
        return std::clamp(value, 1, Texture::kMaxSize);
    }
    return value;
}
}  // namespace

Texture::Texture(int width, int height, const char* what)
    : GpuResource(ResourceKind::Texture),
      texWidth(CheckedSize(width, what, "width")),
      texHeight(CheckedSize(height, what, "height")) {}

void Texture::SetSize(int width, int height, const char* what) {
    texWidth = CheckedSize(width, what, "width");
    texHeight = CheckedSize(height, what, "height");
}

int Texture::Wrap(int c, int size) const {
    if (wrapMode == TextureWrapMode::Clamp) return std::clamp(c, 0, size - 1);
    // In C++ the remainder keeps the sign of c: with size 4, -1 % 4 is -1, and adding 4 gives 3,
    // the last texel.
    int m = c % size;
    return m < 0 ? m + size : m;
}

Color Texture::GetPixelBilinear(float u, float v) const {
    // Texel centres sit at (i + 0.5) / size.
    float x = u * static_cast<float>(width()) - 0.5f;
    float y = v * static_cast<float>(height()) - 0.5f;
    // floor rather than a plain cast, which would round negatives towards zero. At u = 0 and width
    // 4, x is -0.5, so x0 is -1 and fx 0.5: an even mix of texel 0 with texel 3 under Repeat, or
    // with itself under Clamp.
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    Color bottom = LerpColor(GetPixel(x0, y0), GetPixel(x0 + 1, y0), fx);
    Color top = LerpColor(GetPixel(x0, y0 + 1), GetPixel(x0 + 1, y0 + 1), fx);
    return LerpColor(bottom, top, fy);
}

// The base is built first, so this->width() is the checked size; the bare name would be the raw
// parameter.
Texture2D::Texture2D(int width, int height)
    : Texture(width, height, "Texture2D"), pixels(static_cast<size_t>(this->width()) * this->height()) {}

void Texture2D::Reinitialize(int width, int height) {
    SetSize(width, height, "Texture2D");
    // May reallocate, which leaves earlier spans from GetPixels32 or MutablePixels dangling.
    pixels.assign(static_cast<size_t>(this->width()) * this->height(), Color32{});
    Touch();
}

Color32 Texture2D::GetPixel32(int x, int y) const {
    return pixels[static_cast<size_t>(Wrap(y, height())) * width() + Wrap(x, width())];
}

Color Texture2D::GetPixel(int x, int y) const {
    return ToColor(GetPixel32(x, y));
}

void Texture2D::SetPixel(int x, int y, const Color& color) {
    SetPixel32(x, y, ToColor32(color));
}

void Texture2D::SetPixel32(int x, int y, Color32 color) {
    if (x < 0 || y < 0 || x >= width() || y >= height()) return;
    pixels[static_cast<size_t>(y) * width() + x] = color;
}

void Texture2D::Fill(const Color& color) {
    std::fill(pixels.begin(), pixels.end(), ToColor32(color));
}

bool Texture2D::SetPixels32(std::span<const Color32> source) {
    if (source.size() != pixels.size()) {
        Debug::LogError("Texture2D.SetPixels32: " + std::to_string(source.size()) + " pixels given for a " +
                        std::to_string(width()) + "x" + std::to_string(height()) + " texture");
        return false;
    }
    std::copy(source.begin(), source.end(), pixels.begin());
    return true;
}

}  // namespace engine
