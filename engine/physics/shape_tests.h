#pragma once
// Internal to engine/physics: shapes posed in world space and the exact tests the static trigger
// grid and the overlap queries run on them. Box, sphere and capsule pairs are closed-form (SAT
// for two boxes, closest points for the rest); a pair with a convex hull goes through Bullet's
// GJK. Touching counts as overlapping.
#include <LinearMath/btVector3.h>

#include <cstdint>

#include "engine/core/math.h"

namespace engine::physics_detail {

struct WorldShape {
    enum class Kind : uint8_t { Box, Sphere, Capsule, Hull };
    Kind kind = Kind::Sphere;
    uint8_t direction = 1;  // capsule axis in local space: 0 x, 1 y, 2 z
    Vector3 center{0.f};
    Quaternion rotation{1.f, 0.f, 0.f, 0.f};
    glm::mat3 axes{1.f};                    // columns: the shape's local x, y, z in world space
    Vector3 halfExtents{0.f};               // box
    float radius = 0.f;                     // sphere, capsule
    float halfSegment = 0.f;                // capsule: half the distance between its cap centres
    const btVector3* hullPoints = nullptr;  // hull: local points, scale applied, around `center`
    int hullCount = 0;
    Vector3 boundsMin{0.f};
    Vector3 boundsMax{0.f};

    Vector3 SegmentA() const { return center - axes[direction] * halfSegment; }
    Vector3 SegmentB() const { return center + axes[direction] * halfSegment; }
};

WorldShape MakeBox(const Vector3& center, const Quaternion& rotation, const Vector3& halfExtents);
WorldShape MakeSphere(const Vector3& center, float radius);
WorldShape MakeCapsule(const Vector3& center, const Quaternion& rotation, float radius, float halfSegment,
                       int direction);
WorldShape MakeHull(const Vector3& center, const Quaternion& rotation, const btVector3* points, int count);

inline bool AabbOverlap(const Vector3& minA, const Vector3& maxA, const Vector3& minB, const Vector3& maxB) {
    return minA.x <= maxB.x && maxA.x >= minB.x && minA.y <= maxB.y && maxA.y >= minB.y && minA.z <= maxB.z &&
           maxA.z >= minB.z;
}

bool Overlap(const WorldShape& a, const WorldShape& b);

struct CastHit {
    float t = 0.f;  // distance along the (unit) direction
    Vector3 point{0.f};
    Vector3 normal{0.f};
};
// A ray with a unit direction against any shape: its first entry within [0, maxT]. A ray that
// starts inside reports nothing. Hulls go through Bullet's GJK cast, the rest are closed-form.
bool Raycast(const WorldShape& shape, const Vector3& origin, const Vector3& direction, float maxT,
             CastHit& hit);
// A sphere swept along a unit direction against any shape. A shape it already overlaps at the
// start is not reported. `point` is on the shape's surface.
bool SphereCast(const WorldShape& shape, const Vector3& origin, float radius, const Vector3& direction,
                float maxT, CastHit& hit);

// Squared distances the tests are built on, exposed for the tests.
float SegmentBoxDistanceSq(const Vector3& a, const Vector3& b, const WorldShape& box);
float SegmentSegmentDistanceSq(const Vector3& p1, const Vector3& q1, const Vector3& p2, const Vector3& q2);

}  // namespace engine::physics_detail
