#include "engine/render/geometry_utility.h"

#include "engine/render/camera.h"

namespace engine {

std::array<Plane, 6> GeometryUtility::CalculateFrustumPlanes(const Matrix4x4& m) {
    // Each plane is the last row of the matrix plus or minus one of the others (glm is
    // column-major: m[column][row]).
    auto row = [&m](int r) { return Vector4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    Vector4 w = row(3), x = row(0), y = row(1), z = row(2);
    const Vector4 raw[6] = {w + x, w - x, w + y, w - y, w + z, w - z};
    std::array<Plane, 6> planes;
    for (int i = 0; i < 6; ++i) planes[i] = Plane(Vector3(raw[i]), raw[i].w);
    return planes;
}

std::array<Plane, 6> GeometryUtility::CalculateFrustumPlanes(const Camera& camera) {
    return CalculateFrustumPlanes(camera.projectionMatrix() * camera.worldToCameraMatrix());
}

bool GeometryUtility::TestPlanesAABB(std::span<const Plane> planes, const Bounds& bounds) {
    for (const Plane& p : planes) {
        // The box corner farthest along the normal; if even it is behind, the box is out.
        float reach = std::abs(p.normal.x) * bounds.extents.x + std::abs(p.normal.y) * bounds.extents.y +
                      std::abs(p.normal.z) * bounds.extents.z;
        if (p.GetDistanceToPoint(bounds.center) + reach < 0.f) return false;
    }
    return true;
}

}  // namespace engine
