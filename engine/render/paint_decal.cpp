/*
 * Visits the registered paintable textures and sums the texels painted; Stamp takes place and
 * heading from the transform and hands them to StampAt.
 */
#include "engine/render/paint_decal.h"

#include "engine/core/game_object.h"
#include "engine/render/paintable_texture.h"

namespace engine {

int PaintDecal::Stamp() {
    Vector3 forward = transform().Forward();
    float heading = std::atan2(forward.x, forward.z) * Mathf::Rad2Deg;
    return StampAt(transform().Position(), heading);
}

int PaintDecal::StampAt(const Vector3& point, float rotationDegrees) {
    if (!decal) return 0;
    // Half the diagonal, so the test circle holds the rectangle at any angle: 3 by 4 gives 2.5.
    float reach = 0.5f * std::sqrt(size.x * size.x + size.y * size.y);
    int count = 0;
    for (PaintableTexture* target : PaintableTexture::All())
        if (target->Covers(point, reach))
            count += target->PaintTexture(point, size, *decal, tint, strength, rotationDegrees);
    return count;
}

}  // namespace engine
