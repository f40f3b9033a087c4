#pragma once
// A mask texture laid over a rectangle of ground in world x/z, that brushes paint into (the
// mown grass, say). The mask is a Texture2D kept on the CPU; each paint marks it for upload.
//
// Texel mapping. With the area's minimum corner (minX, minZ), its size (sizeX, sizeZ) and a
// resolution of W x H texels, a texel is cw = sizeX / W by ch = sizeZ / H world units, and
// texel (i, j) covers x in [minX + i cw, minX + (i + 1) cw) and z in [minZ + j ch,
// minZ + (j + 1) ch): column i grows with x, row j with z, texel (0, 0) at the minimum corner.
// The far edges belong to the last texel, so x = minX + sizeX maps to i = W - 1; anything
// outside the rectangle maps to no texel. A texel's centre is at (i + 0.5, j + 0.5) cells.
//
// Brushes. A disc paints every texel whose centre is within `radius` of the point in x/z
// (height is ignored); a capsule every texel whose centre is within `radius` of the segment,
// each texel once per call. A brush smaller than a texel still paints the texel under its
// point (under each end, for a capsule). Painting moves a texel toward the brush colour by
// `strength` (1 replaces it). Brushes that paint strokes (PaintSphere, PaintHitter) join
// successive paints with PaintStroke, which leaves out what the previous paint covered.
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/texture.h"

namespace engine {

class PaintableTexture : public Component {
public:
    ~PaintableTexture() override;

    // Lays the mask over the rectangle from `areaMin` (world x, z) spanning `areaSize`, at
    // width x height texels, cleared to clearColor. Sizes that are not positive are refused
    // (logged) and leave the previous configuration.
    bool Configure(const Vector2& areaMin, const Vector2& areaSize, int width, int height);

    Color clearColor = Colors::clear;

    const std::shared_ptr<Texture2D>& Mask() const { return mask; }
    const Vector2& AreaMin() const { return areaMin; }
    const Vector2& AreaSize() const { return areaSize; }
    Vector2 TexelSize() const;

    std::optional<glm::ivec2> WorldToTexel(const Vector3& world) const;
    // The world centre of a texel, at height `y`.
    Vector3 TexelCenter(int i, int j, float y = 0.f) const;
    // Whether a disc of `radius` around the point (in x/z) touches the rectangle.
    bool Covers(const Vector3& point, float radius) const;

    // Each returns the number of texels painted.
    int PaintAt(const Vector3& point, float radius, const Color& color, float strength = 1.f);
    int PaintCapsule(const Vector3& from, const Vector3& to, float radius, const Color& color,
                     float strength = 1.f);
    // Continues a stroke whose last paint ended at `from` with a brush of `fromRadius` (negative:
    // `radius`): the capsule without the disc that paint already covered, so overlapping paints
    // do not stack up at the joints, a brush that has not moved paints nothing more, and one that
    // grew where it stands paints the ring it grew by.
    int PaintStroke(const Vector3& from, const Vector3& to, float radius, const Color& color,
                    float strength = 1.f, float fromRadius = -1.f);
    // Stamps `decal` over a world rectangle of `size` (x, z) centred on the point, turned by
    // `rotationDegrees` about up; each texel moves toward the decal's texel times `tint` by that
    // colour's alpha times strength.
    int PaintTexture(const Vector3& center, const Vector2& size, const Texture2D& decal, const Color& tint,
                     float strength = 1.f, float rotationDegrees = 0.f);
    void Clear();

    // Enabled paintable textures in enable order.
    static const std::vector<PaintableTexture*>& All();

    void OnEnable() override;
    void OnDisable() override;

private:
    int Capsule(const Vector3& from, const Vector3& to, float radius, const Color& color, float strength,
                bool skipStart, float startRadius);
    template <typename Inside>
    int PaintRegion(const Vector2& lo, const Vector2& hi, const Color& color, float strength, Inside inside);
    void Blend(int i, int j, const Color& color, float weight);
    // Sends the mask to the GPU when a blend changed a stored texel: painting over texels that
    // are already the colour (mowing cut ground again) leaves the uploaded mask as it is.
    void ApplyIfChanged();

    std::shared_ptr<Texture2D> mask;
    bool texelsChanged = false;
    Vector2 areaMin{0.f};
    Vector2 areaSize{1.f};
};

}  // namespace engine
