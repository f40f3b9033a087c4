#pragma once
// Textures kept on the CPU. `Texture2D` holds RGBA8 texels; SetPixel writes the CPU copy only
// and Apply marks it for upload, so a burst of writes costs one upload. Texel (0, 0) is the
// bottom-left corner; u and v run from 0 at the left and bottom edges to 1 at the right and top.
#include <span>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/render/gpu_resource.h"

namespace engine {

enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp };

class Texture : public GpuResource {
public:
    // Larger sizes are refused (logged, clamped): a texture this big is a mistake in the data.
    static constexpr int kMaxSize = 8192;

    int width() const { return texWidth; }
    int height() const { return texHeight; }

    std::string name;
    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;

    // The texel at integer coordinates, wrapped or clamped by wrapMode.
    virtual Color GetPixel(int x, int y) const = 0;
    Color GetPixelBilinear(float u, float v) const;

protected:
    Texture(int width, int height, const char* what);
    // For a texture that takes the size of what is decoded into it.
    void SetSize(int width, int height, const char* what);
    // Maps a coordinate into [0, size) by wrapMode; size must be positive.
    int Wrap(int coordinate, int size) const;

private:
    int texWidth, texHeight;
};

class Texture2D : public Texture {
public:
    Texture2D(int width, int height);

    Color GetPixel(int x, int y) const override;
    Color32 GetPixel32(int x, int y) const;
    // Coordinates outside the texture are ignored.
    void SetPixel(int x, int y, const Color& color);
    void SetPixel32(int x, int y, Color32 color);
    void Fill(const Color& color);
    // Row by row from the bottom; the size must be width * height.
    bool SetPixels32(std::span<const Color32> pixels);
    std::span<const Color32> GetPixels32() const { return pixels; }
    std::span<Color32> MutablePixels() { return pixels; }

    // The CPU copy is ready: the backend uploads it with the next frame.
    void Apply() { Touch(); }
    // A new size with every texel cleared (the size is checked as at construction).
    void Reinitialize(int width, int height);

private:
    std::vector<Color32> pixels;
};

}  // namespace engine
