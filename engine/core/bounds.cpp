/*
 * Turns corner pairs into the stored centre and half-size, grows boxes, and answers overlap, ray
 * and distance queries. FromMinMax and both Encapsulate overloads end in SetMinMax, so growing a
 * box is a componentwise min and max over corners. The queries work the corners out afresh through
 * Min and Max, and SqrDistance builds on ClosestPoint.
 */
#include "engine/core/bounds.h"

#include <limits>

namespace engine {

Bounds Bounds::FromMinMax(const Vector3& min, const Vector3& max) {
    Bounds b;
    b.SetMinMax(min, max);
    return b;
}

void Bounds::SetMinMax(const Vector3& lo, const Vector3& hi) {
    // Corners 2 and 6 give extent 2 and centre 4. The lower corner must come first: swapped
    // corners give negative extents, and Contains then rejects every point.
    extents = (hi - lo) * 0.5f;
    center = lo + extents;
}

void Bounds::Encapsulate(const Vector3& point) {
    SetMinMax(glm::min(Min(), point), glm::max(Max(), point));
}

void Bounds::Encapsulate(const Bounds& other) {
    SetMinMax(glm::min(Min(), other.Min()), glm::max(Max(), other.Max()));
}

bool Bounds::Contains(const Vector3& p) const {
    Vector3 lo = Min(), hi = Max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& o) const {
    Vector3 aLo = Min(), aHi = Max(), bLo = o.Min(), bHi = o.Max();
    return aLo.x <= bHi.x && aHi.x >= bLo.x && aLo.y <= bHi.y && aHi.y >= bLo.y && aLo.z <= bHi.z &&
           aHi.z >= bLo.z;
}

std::optional<float> Bounds::IntersectRay(const Ray& ray) const {
    // Slabs: the ray is inside the box between the largest entry and the smallest exit.
    float enter = -std::numeric_limits<float>::infinity();
    float exit = std::numeric_limits<float>::infinity();
    Vector3 lo = Min(), hi = Max();
    for (int axis = 0; axis < 3; ++axis) {
        float o = ray.origin[axis], d = ray.direction[axis];
        // Nearly parallel to this pair of faces: dividing could give 0/0, so the origin alone
        // decides.
        if (std::abs(d) < 1e-12f) {
            if (o < lo[axis] || o > hi[axis]) return std::nullopt;
            continue;
        }
        float t0 = (lo[axis] - o) / d, t1 = (hi[axis] - o) / d;
        // A negative direction meets the far face first: slab 1..3 from origin 5 with direction -1
        // gives 4 and 2, swapped to 2 and 4.
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        exit = std::min(exit, t1);
        if (enter > exit) return std::nullopt;
    }
    // The whole box lies behind the origin.
    if (exit < 0.f) return std::nullopt;
    return std::max(enter, 0.f);
}

Vector3 Bounds::ClosestPoint(const Vector3& p) const {
    return glm::clamp(p, Min(), Max());
}

float Bounds::SqrDistance(const Vector3& p) const {
    return SqrMagnitude(ClosestPoint(p) - p);
}

Bounds Bounds::Transformed(const Matrix4x4& m) const {
    // The new half-size on each axis is the absolute-valued linear part applied to the old one.
    Bounds out;
    out.center = Vector3(m * Vector4(center, 1.f));
    for (int row = 0; row < 3; ++row) {
        // glm indexes columns first, so m[0][row] is the x axis's share of this row.
        out.extents[row] = std::abs(m[0][row]) * extents.x + std::abs(m[1][row]) * extents.y +
                           std::abs(m[2][row]) * extents.z;
    }
    return out;
}

}  // namespace engine
