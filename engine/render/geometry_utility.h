#pragma once
// Frustum planes and the box-against-planes test used for culling.
#include <array>
#include <span>

#include "engine/core/bounds.h"
#include "engine/core/math.h"
#include "engine/core/plane.h"

namespace engine {

class Camera;

class GeometryUtility {
public:
    // Left, right, bottom, top, near, far; normals point into the frustum. The matrix is
    // projection * view with clip depth -1..1, as Camera builds them.
    static std::array<Plane, 6> CalculateFrustumPlanes(const Matrix4x4& worldToProjection);
    static std::array<Plane, 6> CalculateFrustumPlanes(const Camera& camera);
    // False only when the box lies wholly outside one plane: a box near a frustum corner may
    // pass while outside, which costs a draw, never a missing object.
    static bool TestPlanesAABB(std::span<const Plane> planes, const Bounds& bounds);
};

}  // namespace engine
