/*
 * Drains a static queue of ground points, a few per physics step, through a hitter it moves from
 * point to point. The queue is shared and outlives any one filler, which is why Awake ties its
 * clearing to the ship's status.
 */
#include "game/world/ground_filler.h"

#include "engine/core/bounds.h"
#include "engine/core/game_object.h"
#include "engine/render/geometry_utility.h"

engine::RuntimeField<std::vector<engine::Vector3>> GroundFiller::AllHitPoints;

GroundFiller::~GroundFiller() = default;

void GroundFiller::ClearList(PlayerShipControl::CurrentMovementStatus) {
    AllHitPoints.clear();
}

void GroundFiller::Awake() {
    cam = engine::Camera::Main();
    shipSubscription = PlayerShipControl::OnMovementStatusChanged.Subscribe(&GroundFiller::ClearList);
}

void GroundFiller::OnDestroy() {
    shipSubscription.Reset();
}

void GroundFiller::FixedUpdate() {
    // Cleared before the early returns, so an idle step reports no painted points.
    lastPainted.clear();
    engine::PaintHitter* hitter = hitNearby.Get();
    if (!hitter || AllHitPoints.empty()) return;
    // The island may come before the game's camera; the first one there is taken.
    if (!cam) cam = engine::Camera::Main();
    const engine::Camera* camera = cam.Get();
    // Without a camera nothing is seen, so every point may be painted.
    if (camera) cameraFrustumPlanes = engine::GeometryUtility::CalculateFrustumPlanes(*camera);

    const engine::PaintSphere* sphere = paintSphere.Get();
    const float r = sphere ? sphere->radius : hitter->radius;
    // The hitter keeps its own radius when no sphere is set.
    hitter->radius = r;
    const engine::Vector3 size(r, 0.f, r);
    // Walking backwards lets a point be erased without shifting those still to be visited.
    for (size_t i = AllHitPoints.size(); i-- > 0;) {
        const engine::Vector3 point = AllHitPoints[i];
        // A box touching the view stays queued and is tested again next step.
        if (camera &&
            engine::GeometryUtility::TestPlanesAABB(cameraFrustumPlanes, engine::Bounds(point, size)))
            continue;
        transform().SetPosition(point);
        hitter->HandleHit(point);
        AllHitPoints.erase(AllHitPoints.begin() + static_cast<std::ptrdiff_t>(i));
        lastPainted.push_back(point);
        if (static_cast<int>(lastPainted.size()) == kMaxPaintsPerStep) break;
    }
}
