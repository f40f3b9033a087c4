#pragma once
// A half-line from `origin` along `direction` (kept normalised).
#include "engine/core/math.h"

namespace engine {

struct Ray {
    Vector3 origin{0.f};
    Vector3 direction{Vec3::forward};

    Ray() = default;
    Ray(const Vector3& origin, const Vector3& direction) : origin(origin), direction(Normalized(direction)) {}

    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
