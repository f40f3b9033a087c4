/*
 * Builds planes with a unit normal and intersects rays with them.
 */
#include "engine/core/plane.h"

namespace engine {

Plane::Plane(const Vector3& n, float d) {
    float length = Magnitude(n);
    if (length > 1e-8f) {
        normal = n / length;
        // Scaled with the normal so the plane stays put: (0, 2, 0) with -4 becomes (0, 1, 0) with
        // -2.
        distance = d / length;
    }
}

Plane::Plane(const Vector3& n, const Vector3& point) {
    Vector3 unit = Normalized(n);
    if (unit != Vec3::zero) normal = unit;
    distance = -glm::dot(normal, point);
}

Plane::Plane(const Vector3& a, const Vector3& b, const Vector3& c) : Plane(glm::cross(b - a, c - a), a) {}

bool Plane::Raycast(const Ray& ray, float& enter) const {
    float along = glm::dot(ray.direction, normal);
    float from = -glm::dot(ray.origin, normal) - distance;
    if (std::abs(along) < 1e-8f) {
        enter = 0.f;
        return false;
    }
    // From (0, 5, 0) straight down onto y = 2: from is -3, along is -1, enter is 3.
    enter = from / along;
    return enter > 0.f;
}

}  // namespace engine
