/*
 * Derives the backdrop's scale from its distance to this object, and leaves it alone while the
 * camera or an active backdrop is missing.
 */
#include "game/progression/resize_to_view_frustum.h"

#include <cmath>

#include "engine/core/math.h"

ResizeToViewFrustum::~ResizeToViewFrustum() = default;

void ResizeToViewFrustum::LateUpdate() {
    if (!backgroundObjectScaleable || !backgroundObjectScaleable->ActiveInHierarchy() || !cam) return;
    engine::Transform& background = backgroundObjectScaleable->transform();
    const float distance = engine::Distance(transform().Position(), background.Position());
    // The factor 0.017453292 turns degrees into radians. At 60 degrees and distance 10 the height
    // is about 11.55; an aspect of 2 makes the width 23.09.
    const float height = 2.f * distance * std::tan(cam->fieldOfView * 0.5f * 0.017453292f);
    const float width = height * cam->aspect();
    background.SetLocalScale(maintainAspectRatio ? engine::Vector3(width, width, 1.f)
                                                 : engine::Vector3(width, height, 1.f));
}
