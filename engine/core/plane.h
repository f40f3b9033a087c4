#pragma once
// A plane as normal·p + distance = 0; the side the normal points to is positive.
#include "engine/core/math.h"
#include "engine/core/ray.h"

namespace engine {

struct Plane {
    Vector3 normal{Vec3::up};
    float distance = 0.f;

    Plane() = default;
    // `normal` is normalised; a zero normal leaves the plane facing up.
    Plane(const Vector3& normal, float distance);
    Plane(const Vector3& normal, const Vector3& point);
    Plane(const Vector3& a, const Vector3& b, const Vector3& c);  // normal along (b - a) x (c - a)

    float GetDistanceToPoint(const Vector3& p) const { return glm::dot(normal, p) + distance; }
    bool GetSide(const Vector3& p) const { return GetDistanceToPoint(p) > 0.f; }
    Vector3 ClosestPointOnPlane(const Vector3& p) const { return p - normal * GetDistanceToPoint(p); }
    Plane Flipped() const { return {-normal, -distance}; }
    // Distance along the ray to the plane; false (with the signed distance, possibly negative)
    // when the ray runs parallel or away from it.
    bool Raycast(const Ray& ray, float& enter) const;
};

}  // namespace engine
