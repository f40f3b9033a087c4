#pragma once
// A texture cameras and Blit draw into. Create allocates it (on the CPU here: a colour buffer the
// null backend clears and blits into, and tests read); Release frees it and the backend's copy.
// Using it while not created creates it, as a component engine does.
#include <vector>

#include "engine/render/texture.h"

namespace engine {

enum class RenderTextureFormat { ARGB32, ARGBHalf, ARGBFloat, R8, RFloat, Depth };

class RenderTexture : public Texture {
public:
    RenderTexture(int width, int height, int depth = 24,
                  RenderTextureFormat format = RenderTextureFormat::ARGB32);

    int depth() const { return depthBits; }
    RenderTextureFormat format() const { return textureFormat; }

    bool Create();
    void Release();
    bool IsCreated() const { return created; }

    // Reads clear (0, 0, 0, 0) while not created.
    Color GetPixel(int x, int y) const override;
    // Coordinates outside the texture are ignored; creates the texture if needed.
    void SetPixel(int x, int y, const Color& color);
    void Fill(const Color& color);
    const std::vector<Color>& Pixels() const { return pixels; }
    std::vector<Color>& MutablePixels();
    // The CPU buffer was written: the backend's copy is stale.
    void MarkContentChanged() { Touch(); }

private:
    int depthBits;
    RenderTextureFormat textureFormat;
    bool created = false;
    std::vector<Color> pixels;
};

}  // namespace engine
