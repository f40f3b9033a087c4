/*
 * Stores the line's points and works out world points and bounds from them at each call, so
 * nothing cached goes stale when the object moves.
 */
#include "engine/render/line_renderer.h"

#include <algorithm>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"

namespace engine {

void LineRenderer::SetPositionCount(int count) {
    // A negative count becomes 0. Shrinking drops points from the end and keeps the rest.
    positions.resize(static_cast<size_t>(std::max(count, 0)), Vec3::zero);
}

void LineRenderer::SetPosition(int index, const Vector3& position) {
    if (index < 0 || index >= positionCount()) {
        Debug::LogError("LineRenderer.SetPosition: index " + std::to_string(index) + " out of bounds (" +
                            std::to_string(positionCount()) + " positions)",
                        this);
        return;
    }
    positions[index] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return Vec3::zero;
    return positions[index];
}

std::vector<Vector3> LineRenderer::WorldPositions() const {
    if (useWorldSpace) return positions;
    std::vector<Vector3> out;
    out.reserve(positions.size());
    for (const Vector3& p : positions) out.push_back(transform().TransformPoint(p));
    return out;
}

Bounds LineRenderer::bounds() const {
    std::vector<Vector3> world = WorldPositions();
    // With no points there is no front() to start the box from, so the base class answers.
    if (world.empty()) return Renderer::bounds();
    Bounds b(world.front(), Vec3::zero);
    for (const Vector3& p : world) b.Encapsulate(p);
    // The points alone make a box without thickness; the wider end sets the margin.
    b.Expand(std::max(startWidth, endWidth) * widthMultiplier);
    return b;
}

}  // namespace engine
