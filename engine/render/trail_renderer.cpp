/*
 * Keeps a trail as a list of timed points, oldest first. Each Sample removes expired points from
 * the front and may append the object's position at the back, and bounds is built from what
 * remains. Enabling and disabling add and remove the trail in the list that All returns.
 */
#include "engine/render/trail_renderer.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/instance_list.h"

namespace engine {

// Removed here too, so the list keeps no pointer to a destroyed trail.
TrailRenderer::~TrailRenderer() {
    InstanceList<TrailRenderer>::Remove(this);
}

void TrailRenderer::OnEnable() {
    Renderer::OnEnable();
    InstanceList<TrailRenderer>::Add(this);
}

void TrailRenderer::OnDisable() {
    Renderer::OnDisable();
    InstanceList<TrailRenderer>::Remove(this);
}

const std::vector<TrailRenderer*>& TrailRenderer::All() {
    return InstanceList<TrailRenderer>::Items();
}

Vector3 TrailRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return Vec3::zero;
    return points[index].position;
}

// Adds the point whatever the distance and even when not emitting.
void TrailRenderer::AddPosition(const Vector3& position) {
    points.push_back({position, Time::GameTime()});
}

void TrailRenderer::Sample(double now) {
    // A negative lifetime counts as 0. With time 5 and now 12, oldest is 7: a point stamped
    // exactly 7 is dropped.
    double oldest = now - std::max(time, 0.f);
    // Points are in time order, so the expired ones are a prefix.
    auto keep =
        std::find_if(points.begin(), points.end(), [oldest](const Point& p) { return p.time > oldest; });
    points.erase(points.begin(), keep);
    // Tested after the removal, so a trail that stopped emitting still shrinks away.
    if (!emitting) return;
    Vector3 here = transform().Position();
    if (points.empty() || Distance(points.back().position, here) >= minVertexDistance)
        points.push_back({here, now});
}

Bounds TrailRenderer::bounds() const {
    if (points.empty()) return Renderer::bounds();
    Bounds b(points.front().position, Vec3::zero);
    for (const Point& p : points) b.Encapsulate(p.position);
    b.Expand(std::max(startWidth, endWidth));
    return b;
}

}  // namespace engine
