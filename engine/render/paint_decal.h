#pragma once
// Stamps a decal texture into every enabled PaintableTexture under it: a world rectangle of
// `size` (x, z), turned with the object's heading (its rotation about up) for Stamp, or by the
// angle given for StampAt. Transparent decal texels leave the mask alone.
#include <memory>

#include "engine/core/component.h"
#include "engine/render/texture.h"

namespace engine {

class PaintDecal : public Component {
public:
    std::shared_ptr<Texture2D> decal;
    Vector2 size{1.f, 1.f};
    Color tint = Colors::white;
    float strength = 1.f;

    // Each returns the number of texels painted; nothing without a decal.
    int Stamp();
    int StampAt(const Vector3& point, float rotationDegrees = 0.f);
};

}  // namespace engine
