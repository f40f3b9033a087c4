#pragma once
// An axis-aligned box as centre and half-size. Contains and Intersects count the surface as
// inside, so boxes that only touch intersect. Encapsulating into a default box grows it from
// the origin, as a component engine's does: start from the first point when that matters.
#include <optional>

#include "engine/core/math.h"
#include "engine/core/ray.h"

namespace engine {

struct Bounds {
    Vector3 center{0.f};
    Vector3 extents{0.f};

    Bounds() = default;
    Bounds(const Vector3& center, const Vector3& size) : center(center), extents(size * 0.5f) {}
    static Bounds FromMinMax(const Vector3& min, const Vector3& max);

    Vector3 Size() const { return extents * 2.f; }
    void SetSize(const Vector3& size) { extents = size * 0.5f; }
    Vector3 Min() const { return center - extents; }
    Vector3 Max() const { return center + extents; }
    void SetMinMax(const Vector3& min, const Vector3& max);

    void Encapsulate(const Vector3& point);
    void Encapsulate(const Bounds& other);
    // Grows the size (not the extents) by `amount` on every axis.
    void Expand(float amount) { extents += Vector3(amount * 0.5f); }
    void Expand(const Vector3& amount) { extents += amount * 0.5f; }

    bool Contains(const Vector3& point) const;
    bool Intersects(const Bounds& other) const;
    // Distance along the ray to the box's surface (0 from inside), or nothing when it misses.
    std::optional<float> IntersectRay(const Ray& ray) const;
    Vector3 ClosestPoint(const Vector3& point) const;
    float SqrDistance(const Vector3& point) const;

    // The axis-aligned box around this box carried by `m` (a transform, no projection).
    Bounds Transformed(const Matrix4x4& m) const;

    bool operator==(const Bounds&) const = default;
};

}  // namespace engine
