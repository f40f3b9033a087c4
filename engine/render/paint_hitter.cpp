/*
 * Turns single hits into strokes by remembering the last hit point; LateUpdate feeds the object's
 * own position through the same path.
 */
#include "engine/render/paint_hitter.h"

#include "engine/core/game_object.h"
#include "engine/render/paintable_texture.h"

namespace engine {

int PaintHitter::HandleHit(const Vector3& point) {
    bool joined = false;
    if (last) {
        Vector2 d(point.x - last->x, point.z - last->z);
        // Compares squares to avoid a root: with radius 2, a hit 1.5 away joins (2.25 <= 4) and
        // one 3 away does not.
        joined = proximityRadius > 0.f && glm::dot(d, d) <= proximityRadius * proximityRadius;
    }
    Vector3 from = joined ? *last : point;
    int count = 0;
    for (PaintableTexture* target : PaintableTexture::All()) {
        if (!target->Covers(point, radius) && !target->Covers(from, radius)) continue;
        count += joined ? target->PaintStroke(from, point, radius, color, strength)
                        : target->PaintAt(point, radius, color, strength);
    }
    last = point;
    return count;
}

void PaintHitter::LateUpdate() {
    if (hitWhileEnabled) HandleHit(transform().Position());
}

}  // namespace engine
