/*
 * Joins each paint to the one before through last and lastRadius, which PaintNow reads and then
 * replaces. FixedUpdate and LateUpdate both lead there, but timing lets just one of them act.
 */
#include "engine/render/paint_sphere.h"

#include "engine/core/game_object.h"
#include "engine/render/paintable_texture.h"

namespace engine {

int PaintSphere::PaintNow() {
    Vector3 here = transform().Position();
    Vector3 from = last.value_or(here);
    int count = 0;
    // Painting runs no game code, so the list cannot change under us.
    for (PaintableTexture* target : PaintableTexture::All()) {
        if (!target->Covers(here, radius) && !target->Covers(from, radius)) continue;
        // lastRadius excludes the disc already painted: growing from 1 to 1.5 at rest paints the
        // ring between.
        count += last ? target->PaintStroke(from, here, radius, color, strength, lastRadius)
                      : target->PaintAt(here, radius, color, strength);
    }
    last = here;
    lastRadius = radius;
    return count;
}

void PaintSphere::FixedUpdate() {
    if (timing != PaintTiming::FixedStep) return;
    if (paintWhileActive)
        PaintNow();
    else
        last.reset();
}

void PaintSphere::LateUpdate() {
    if (timing != PaintTiming::Frame) return;
    if (paintWhileActive)
        PaintNow();
    else
        last.reset();
}

}  // namespace engine
