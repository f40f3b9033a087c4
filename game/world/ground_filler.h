#pragma once
// The ground painter's queue of cut spots: every cut grass block adds its position and its
// extra clear points to AllHitPoints, and the island's filler paints them into the ground's
// cut mask where the camera does not look, so a mark never pops up in front of the player
// (what the player sees being cut, the mower's own paint sphere marks as it drives).
//
// Each physics step the filler walks the queue from the newest point back, paints every point
// whose box (r, 0, r) around it, r the paint sphere's radius, lies wholly outside the camera's
// frustum, and takes it off the queue; it stops after five, so a burst of cuts is spread over
// steps. Points in view wait. Painting moves the filler's own object to the point and triggers
// its hitter by hand, which is why the filler sits on an object of its own.
//
// The queue is cleared at every ship status change, so the spots of an island that has been
// left are never painted on the next.
#include <array>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/plane.h"
#include "engine/core/runtime_state.h"
#include "engine/render/camera.h"
#include "engine/render/paint_hitter.h"
#include "engine/render/paint_sphere.h"
#include "game/world/player_ship_control.h"

class GroundFiller : public engine::Component {
public:
    static constexpr int kMaxPaintsPerStep = 5;

    // Ground points still to be painted, oldest first.
    static engine::RuntimeField<std::vector<engine::Vector3>> AllHitPoints;

    // The ship-status handler: empties the queue.
    static void ClearList(PlayerShipControl::CurrentMovementStatus status);

    // Authored: the hitter paints, the sphere gives the mark's radius.
    engine::Ref<engine::PaintHitter> hitNearby;
    engine::Ref<engine::PaintSphere> paintSphere;

    ~GroundFiller() override;
    void Awake() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    engine::Camera* Cam() const { return cam.Get(); }
    void SetCam(engine::Camera* camera) { cam = camera; }
    const std::array<engine::Plane, 6>& CameraFrustumPlanes() const { return cameraFrustumPlanes; }
    // The points painted by the last physics step, in the order they were painted.
    const std::vector<engine::Vector3>& LastPainted() const { return lastPainted; }

private:
    engine::Ref<engine::Camera> cam;
    std::array<engine::Plane, 6> cameraFrustumPlanes{};
    std::vector<engine::Vector3> lastPainted;
    engine::Subscription shipSubscription;
};
