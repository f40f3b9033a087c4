/*
 * Answers two kinds of question about shapes placed in the world: whether two overlap, and where a
 * ray or a moving sphere first meets one. The Make functions come first, since they fill in the
 * bounds and axes that the tests read. Overlap rejects by bounding box, then uses an exact formula
 * for the pair, or Bullet's GJK when a hull is involved. The casts need a unit direction, so that
 * t is a distance, and a cast that starts inside a shape misses it. No state is kept between
 * calls.
 */
#include "engine/physics/shape_tests.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btConvexPointCloudShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace engine::physics_detail {

namespace {

// Each box axis adds its absolute share to each world axis. Half extents (2, 1, 1) turned 45
// degrees about z give 0.707 * 2 + 0.707 * 1 = 2.12 along x. The axes and half extents must be set
// before this runs.
void BoxBounds(WorldShape& s) {
    Vector3 e{0.f};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) e[i] += std::abs(s.axes[j][i]) * s.halfExtents[j];
    s.boundsMin = s.center - e;
    s.boundsMax = s.center + e;
}

float PointSegmentDistanceSq(const Vector3& p, const Vector3& a, const Vector3& b) {
    Vector3 ab = b - a;
    float len = glm::dot(ab, ab);
    // Clamping keeps the nearest point on the segment rather than on its endless line; a segment
    // of zero length is treated as the point a.
    float t = len > 0.f ? std::clamp(glm::dot(p - a, ab) / len, 0.f, 1.f) : 0.f;
    Vector3 d = p - (a + ab * t);
    return glm::dot(d, d);
}

// The transpose undoes the rotation only because the axes are orthonormal, so any scale has to be
// in the half extents already.
Vector3 ToLocal(const WorldShape& s, const Vector3& world) {
    return glm::transpose(s.axes) * (world - s.center);
}

float PointBoxDistanceSq(const WorldShape& box, const Vector3& p) {
    Vector3 local = ToLocal(box, p);
    // A point inside clamps to itself and gives 0. With half extents of 1, local (3, 0.5, 1)
    // clamps to (1, 0.5, 1), and the result is 4.
    Vector3 q = glm::clamp(local, -box.halfExtents, box.halfExtents);
    Vector3 d = local - q;
    return glm::dot(d, d);
}

// Separating axis test for two oriented boxes: their 3 + 3 face axes and 9 edge cross products.
// The small epsilon keeps near-parallel edges from producing a false separating axis.
bool BoxBox(const WorldShape& a, const WorldShape& b) {
    constexpr float kEpsilon = 1e-6f;
    float R[3][3], AbsR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // R holds b's axes as seen from a, so all 15 axes can be tested with numbers from this
            // table, without rotating either box again.
            R[i][j] = glm::dot(a.axes[i], b.axes[j]);
            AbsR[i][j] = std::abs(R[i][j]) + kEpsilon;
        }
    Vector3 tw = b.center - a.center;
    float t[3] = {glm::dot(tw, a.axes[0]), glm::dot(tw, a.axes[1]), glm::dot(tw, a.axes[2])};
    const Vector3& ea = a.halfExtents;
    const Vector3& eb = b.halfExtents;
    for (int i = 0; i < 3; ++i) {
        float ra = ea[i];
        float rb = eb[0] * AbsR[i][0] + eb[1] * AbsR[i][1] + eb[2] * AbsR[i][2];
        // The centres' distance along the axis is compared with the sum of both half widths.
        // Aligned boxes with half extents of 1 and centres 1.5 apart stay below 1 + 1, so this
        // axis does not separate them. Exact contact counts as overlap.
        if (std::abs(t[i]) > ra + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = ea[0] * AbsR[0][j] + ea[1] * AbsR[1][j] + ea[2] * AbsR[2][j];
        float rb = eb[j];
        if (std::abs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) > ra + rb) return false;
    }
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // The cross product of two edges is not unit length, but both radii and the distance
            // carry the same factor, so the comparison holds without normalising. An edge parallel
            // to the axis's own edge adds nothing, which is why only i1, i2, j1 and j2 appear.
            float ra = ea[i1] * AbsR[i2][j] + ea[i2] * AbsR[i1][j];
            float rb = eb[j1] * AbsR[i][j2] + eb[j2] * AbsR[i][j1];
            float dist = std::abs(t[i2] * R[i1][j] - t[i1] * R[i2][j]);
            if (dist > ra + rb) return false;
        }
    }
    return true;
}

// Owns a Bullet convex shape standing for a WorldShape, for the GJK fallback.
struct GjkShape {
    explicit GjkShape(const WorldShape& s) {
        switch (s.kind) {
            case WorldShape::Kind::Box:
                box.emplace(btVector3(s.halfExtents.x, s.halfExtents.y, s.halfExtents.z));
                // With no margin, the core that GJK measures is the full sharp-edged box, and
                // GjkOverlap has nothing to subtract for it.
                box->setMargin(0.f);
                shape = &*box;
                break;
            case WorldShape::Kind::Sphere:
                sphere.emplace(s.radius);
                shape = &*sphere;
                break;
            case WorldShape::Kind::Capsule:
                // Bullet's capsule height is the distance between the cap centres, without the
                // caps, hence twice the half segment. Its three classes differ only in the axis
                // they lie along.
                if (s.direction == 0)
                    capsuleX.emplace(s.radius, 2.f * s.halfSegment), shape = &*capsuleX;
                else if (s.direction == 2)
                    capsuleZ.emplace(s.radius, 2.f * s.halfSegment), shape = &*capsuleZ;
                else
                    capsule.emplace(s.radius, 2.f * s.halfSegment), shape = &*capsule;
                break;
            case WorldShape::Kind::Hull:
                // The cloud reads the caller's points without copying them.
                hull.emplace(const_cast<btVector3*>(s.hullPoints), s.hullCount, btVector3(1, 1, 1), false);
                hull->setMargin(0.f);
                shape = &*hull;
                break;
        }
        pose = btTransform(btQuaternion(s.rotation.x, s.rotation.y, s.rotation.z, s.rotation.w),
                           btVector3(s.center.x, s.center.y, s.center.z));
    }
    std::optional<btBoxShape> box;
    std::optional<btSphereShape> sphere;
    std::optional<btCapsuleShape> capsule;
    std::optional<btCapsuleShapeX> capsuleX;
    std::optional<btCapsuleShapeZ> capsuleZ;
    std::optional<btConvexPointCloudShape> hull;
    // Points into whichever optional was filled, so a GjkShape must stay where it was built: a
    // copy would still point into the source. For hulls, the caller's points must outlive it as
    // well.
    btConvexShape* shape = nullptr;
    btTransform pose;
};

bool GjkOverlap(const WorldShape& a, const WorldShape& b) {
    // An empty hull overlaps nothing, and this has to be settled before GJK asks for a support
    // point that does not exist.
    if ((a.kind == WorldShape::Kind::Hull && a.hullCount <= 0) ||
        (b.kind == WorldShape::Kind::Hull && b.hullCount <= 0))
        return false;
    GjkShape sa(a), sb(b);
    btGjkEpaSolver2::sResults result;
    btVector3 guess(b.center.x - a.center.x, b.center.y - a.center.y, b.center.z - a.center.z);
    // GJK needs a search direction, and coinciding centres give none, so an arbitrary one is used.
    if (guess.fuzzyZero()) guess = btVector3(1, 0, 0);
    // Distance measures the shapes' cores (spheres and capsules without their radius) and answers
    // false when the cores penetrate (or GJK gives up, counted as touching).
    if (!btGjkEpaSolver2::Distance(sa.shape, sa.pose, sb.shape, sb.pose, guess, result)) return true;
    // For spheres and capsules Bullet's margin is the radius. A sphere of radius 0.5 centred 0.5
    // from a hull leaves 0, which counts as touching; the small allowance absorbs rounding.
    return result.distance - sa.shape->getMargin() - sb.shape->getMargin() <= 1e-5f;
}

// Slab test of a ray against a box centred at the origin; false when it misses.
bool Slabs(const Vector3& o, const Vector3& d, const Vector3& e, float& tEnter, float& tExit,
           int& enterAxis) {
    // The ray is inside the box while it is between both planes on all three axes, so the latest
    // entry and the earliest exit bound the hit. From -5 along +x with half extent 1, the x planes
    // give 4 and 6. The entry may be negative when the ray starts inside or the box lies behind;
    // callers must check.
    tEnter = -std::numeric_limits<float>::infinity();
    tExit = std::numeric_limits<float>::infinity();
    enterAxis = -1;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to the planes crosses neither of them: it either stays between them
        // throughout or misses, and dividing by d would blow up.
        if (std::abs(d[i]) < 1e-12f) {
            if (o[i] < -e[i] || o[i] > e[i]) return false;
            continue;
        }
        float inv = 1.f / d[i];
        float t0 = (-e[i] - o[i]) * inv;
        float t1 = (e[i] - o[i]) * inv;
        if (t0 > t1) std::swap(t0, t1);
        // The strict comparison keeps the first axis on a tie, so a ray entering exactly at an
        // edge gets the normal of the lower axis.
        if (t0 > tEnter) {
            tEnter = t0;
            enterAxis = i;
        }
        tExit = std::min(tExit, t1);
        if (tEnter > tExit) return false;
    }
    return true;
}

// First t >= 0 at which the ray enters a sphere; false when it starts inside or misses.
bool RaySphere(const Vector3& o, const Vector3& d, const Vector3& c, float r, float& t) {
    Vector3 m = o - c;
    float b = glm::dot(m, d);
    float cc = glm::dot(m, m) - r * r;
    if (cc <= 0.f) return false;
    // Outside and moving away from the centre, so the ray cannot come back.
    if (b > 0.f) return false;
    // r^2 minus the squared distance from the centre to the line: stable far from the sphere,
    // where b^2 - cc would cancel.
    Vector3 perpendicular = m - d * b;
    float disc = r * r - glm::dot(perpendicular, perpendicular);
    if (disc < 0.f) return false;
    // The smaller root is the entry. It relies on d being unit length: from 5 away, straight at a
    // sphere of radius 1, b is -5 and disc is 1, so t is 4.
    t = -b - std::sqrt(disc);
    return t >= 0.f;
}

// A sphere of radius r swept from o along unit d against a capsule (cap radius c.radius): the
// ray against the capsule grown by r. False when they overlap at the start.
bool CastCapsule(const WorldShape& c, const Vector3& o, float r, const Vector3& d, float maxT, CastHit& hit) {
    Vector3 a = c.SegmentA(), b = c.SegmentB();
    float R = c.radius + r;
    if (PointSegmentDistanceSq(o, a, b) <= R * R) return false;
    float t = std::numeric_limits<float>::infinity();
    Vector3 axis = b - a;
    float length = Magnitude(axis);
    // A capsule without a usable length has no side wall; its end spheres below cover it entirely.
    if (length > 1e-6f) {
        Vector3 u = axis / length;
        Vector3 m = o - a;
        // With the parts along the axis removed, the side wall becomes a circle of radius R in the
        // plane across it, and the quadratic gives the entry.
        Vector3 dp = d - u * glm::dot(d, u);
        Vector3 mp = m - u * glm::dot(m, u);
        float qa = glm::dot(dp, dp), qb = glm::dot(mp, dp), qc = glm::dot(mp, mp) - R * R;
        float disc = qb * qb - qa * qc;
        // A ray parallel to the axis, or one that starts within the endless cylinder, can only
        // come in through an end sphere, so the wall is skipped.
        if (qa > 1e-12f && qc > 0.f && disc >= 0.f) {
            float tc = (-qb - std::sqrt(disc)) / qa;
            float along = glm::dot(m + d * tc, u);
            // A hit beyond either end lies on the endless cylinder, not on the capsule, and is
            // left to the end spheres.
            if (tc >= 0.f && along >= 0.f && along <= length) t = tc;
        }
    }
    for (const Vector3& end : {a, b}) {
        float ts;
        if (RaySphere(o, d, end, R, ts)) t = std::min(t, ts);
    }
    // A miss leaves t infinite, which exceeds any finite maxT; the negated form also turns away
    // NaN.
    if (!(t <= maxT)) return false;
    Vector3 center = o + d * t;
    Vector3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    float s = len2 > 0.f ? std::clamp(glm::dot(center - a, ab) / len2, 0.f, 1.f) : 0.f;
    Vector3 onAxis = a + ab * s;
    hit.t = t;
    hit.normal = Normalized(center - onAxis);
    // The contact lies on the capsule's own surface, so only c.radius is used, not the grown R
    // that found t.
    hit.point = onAxis + hit.normal * c.radius;
    return true;
}

// A sphere of radius r (a point for rays) swept against a hull by conservative advancement: GJK
// gives the distance and the closest point on the hull, and the sphere may safely travel to the
// plane through that point before the next look.
bool CastHull(const WorldShape& h, const Vector3& o, float r, const Vector3& d, float maxT, CastHit& hit) {
    if (h.hullCount <= 0) return false;
    constexpr int kMaxIterations = 64;
    constexpr float kTolerance = 1e-4f;
    GjkShape hull(h);
    btSphereShape point(0.f);
    float t = 0.f;
    Vector3 n{0.f}, onHull{0.f};
    for (int i = 0; i < kMaxIterations; ++i) {
        Vector3 p = o + d * t;
        btTransform at(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
        btVector3 guess(h.center.x - p.x, h.center.y - p.y, h.center.z - p.z);
        if (guess.fuzzyZero()) guess = btVector3(1, 0, 0);
        btGjkEpaSolver2::sResults result;
        bool apart = btGjkEpaSolver2::Distance(&point, at, hull.shape, hull.pose, guess, result);
        float gap = apart ? result.distance - r : 0.f;
        // Because a first look without a gap ends here, n and onHull have been set by the time a
        // later look reports a hit.
        if (i == 0 && gap <= 0.f) return false;  // overlapping at the start
        if (apart) {
            onHull = Vector3(result.witnesses[1].x(), result.witnesses[1].y(), result.witnesses[1].z());
            n = Normalized(p - onHull);
        }
        // A ray lands exactly on the surface, where GJK answers "inside": that is the hit too.
        if (gap <= kTolerance) {
            hit.t = t;
            hit.normal = n;
            hit.point = onHull;
            return true;
        }
        float closing = -glm::dot(n, d);
        // The hull is convex and lies wholly behind the plane through its closest point, so a
        // sphere moving along that plane or away from it cannot reach the hull.
        if (closing <= 1e-6f) return false;
        // The gap is divided by the speed towards the plane: with a gap of 2, n (0, 1, 0) and d
        // (0.6, -0.8, 0), the step is 2 / 0.8 = 2.5. It cannot jump past the surface.
        t += gap / closing;
        if (t > maxT) return false;
    }
    // A grazing path that has not converged after the last iteration counts as a miss.
    return false;
}

}  // namespace

WorldShape MakeBox(const Vector3& center, const Quaternion& rotation, const Vector3& halfExtents) {
    WorldShape s;
    s.kind = WorldShape::Kind::Box;
    s.center = center;
    s.rotation = rotation;
    // mat3_cast gives orthonormal axes only for a unit quaternion, so the caller must pass a
    // normalised rotation.
    s.axes = glm::mat3_cast(rotation);
    s.halfExtents = halfExtents;
    BoxBounds(s);
    return s;
}

WorldShape MakeSphere(const Vector3& center, float radius) {
    WorldShape s;
    s.kind = WorldShape::Kind::Sphere;
    s.center = center;
    s.radius = radius;
    s.boundsMin = center - Vector3(radius);
    s.boundsMax = center + Vector3(radius);
    return s;
}

WorldShape MakeCapsule(const Vector3& center, const Quaternion& rotation, float radius, float halfSegment,
                       int direction) {
    WorldShape s;
    s.kind = WorldShape::Kind::Capsule;
    s.direction = static_cast<uint8_t>(std::clamp(direction, 0, 2));
    s.center = center;
    s.rotation = rotation;
    s.axes = glm::mat3_cast(rotation);
    s.radius = radius;
    s.halfSegment = halfSegment;
    // The segment ends are worked out from the centre, axes, direction and half segment, so those
    // are filled in first.
    Vector3 a = s.SegmentA(), b = s.SegmentB();
    s.boundsMin = glm::min(a, b) - Vector3(radius);
    s.boundsMax = glm::max(a, b) + Vector3(radius);
    return s;
}

// Keeps the pointer to the points without copying them, so they must outlive the shape. With a
// count of 0 the bounds shrink to the centre, and overlaps and casts against the shape report
// false.
WorldShape MakeHull(const Vector3& center, const Quaternion& rotation, const btVector3* points, int count) {
    WorldShape s;
    s.kind = WorldShape::Kind::Hull;
    s.center = center;
    s.rotation = rotation;
    s.axes = glm::mat3_cast(rotation);
    s.hullPoints = points;
    s.hullCount = count;
    s.boundsMin = s.boundsMax = center;
    for (int i = 0; i < count; ++i) {
        Vector3 p = center + s.axes * Vector3(points[i].x(), points[i].y(), points[i].z());
        // Starting from the first point keeps the centre out of the bounds when it lies outside
        // the hull.
        if (i == 0) s.boundsMin = s.boundsMax = p;
        s.boundsMin = glm::min(s.boundsMin, p);
        s.boundsMax = glm::max(s.boundsMax, p);
    }
    return s;
}

float SegmentBoxDistanceSq(const Vector3& a, const Vector3& b, const WorldShape& box) {
    // In the box's frame the squared distance from the point at t is a sum over axes of
    // (how far the coordinate is beyond the slab)^2: piecewise quadratic in t, with a break where
    // a coordinate crosses a face plane. Minimise each piece exactly.
    Vector3 p = ToLocal(box, a);
    Vector3 d = ToLocal(box, b) - p;
    const Vector3& e = box.halfExtents;
    // Eight is the most there can be: both ends, plus two face planes on each of three axes.
    std::array<float, 8> ts{};
    int n = 0;
    ts[n++] = 0.f;
    ts[n++] = 1.f;
    for (int i = 0; i < 3; ++i) {
        // A coordinate that does not change crosses no plane, and would divide by zero.
        if (d[i] == 0.f) continue;
        for (float bound : {-e[i], e[i]}) {
            float t = (bound - p[i]) / d[i];
            if (t > 0.f && t < 1.f) ts[n++] = t;
        }
    }
    std::sort(ts.begin(), ts.begin() + n);
    auto distanceAt = [&](float t) {
        Vector3 q = p + d * t;
        Vector3 out = q - glm::clamp(q, -e, e);
        return glm::dot(out, out);
    };
    float best = std::min(distanceAt(0.f), distanceAt(1.f));
    for (int k = 0; k + 1 < n; ++k) {
        float lo = ts[k], hi = ts[k + 1];
        if (hi <= lo) continue;
        // No coordinate crosses a plane within a piece, so its midpoint tells which faces are
        // exceeded throughout.
        Vector3 mid = p + d * (0.5f * (lo + hi));
        float num = 0.f, den = 0.f;
        for (int i = 0; i < 3; ++i) {
            float bound;
            if (mid[i] > e[i])
                bound = e[i];
            else if (mid[i] < -e[i])
                bound = -e[i];
            else
                continue;
            // Setting the derivative to zero gives t = num / den. For half extents of 1, p (3, 0,
            // 0) and d (-3, 3, 0), the piece from 1/3 to 2/3 is beyond both x and y: num is 6 + 3,
            // den is 18 and t is 0.5, at (1.5, 1.5, 0), so the squared distance is 0.5.
            num += d[i] * (bound - p[i]);
            den += d[i] * d[i];
        }
        // With den at 0 no exceeded coordinate moves, so the distance is the same over the whole
        // piece and its start will do.
        float t = den > 0.f ? std::clamp(num / den, lo, hi) : lo;
        best = std::min(best, distanceAt(t));
    }
    return best;
}

float SegmentSegmentDistanceSq(const Vector3& p1, const Vector3& q1, const Vector3& p2, const Vector3& q2) {
    constexpr float kEpsilon = 1e-12f;
    Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0.f, t = 0.f;
    // Segments shrunk to points are handled before the general case, which divides by both squared
    // lengths.
    if (a <= kEpsilon && e <= kEpsilon) return glm::dot(r, r);
    if (a <= kEpsilon) {
        t = std::clamp(f / e, 0.f, 1.f);
    } else {
        float c = glm::dot(d1, r);
        if (e <= kEpsilon) {
            s = std::clamp(-c / a, 0.f, 1.f);
        } else {
            float b = glm::dot(d1, d2);
            float denom = a * e - b * b;
            // Parallel segments have no single closest pair, so s starts at 0 and the steps below
            // find the t that goes with it.
            s = denom > kEpsilon ? std::clamp((b * f - c * e) / denom, 0.f, 1.f) : 0.f;
            t = (b * s + f) / e;
            // Once t is cut to an end of the second segment, the earlier s no longer fits and is
            // solved again for that end. From (0, 0, 0)-(2, 0, 0) to (3, 1, 0)-(3, 4, 0), t is
            // -1/3 and becomes 0, s is clamped to 1, and the squared distance is 2.
            if (t < 0.f) {
                t = 0.f;
                s = std::clamp(-c / a, 0.f, 1.f);
            } else if (t > 1.f) {
                t = 1.f;
                s = std::clamp((b - c) / a, 0.f, 1.f);
            }
        }
    }
    Vector3 diff = (p1 + d1 * s) - (p2 + d2 * t);
    return glm::dot(diff, diff);
}

bool Overlap(const WorldShape& a, const WorldShape& b) {
    using Kind = WorldShape::Kind;
    if (!AabbOverlap(a.boundsMin, a.boundsMax, b.boundsMin, b.boundsMax)) return false;
    if (a.kind == Kind::Hull || b.kind == Kind::Hull) return GjkOverlap(a, b);
    const WorldShape* x = &a;
    const WorldShape* y = &b;
    // Sorting by kind leaves one case per unordered pair. The switch relies on the enum order of
    // box, sphere, capsule, so changing that order means changing the cases.
    if (x->kind > y->kind) std::swap(x, y);
    switch (x->kind) {
        case Kind::Box:
            switch (y->kind) {
                case Kind::Box:
                    return BoxBox(*x, *y);
                case Kind::Sphere:
                    return PointBoxDistanceSq(*x, y->center) <= y->radius * y->radius;
                case Kind::Capsule:
                    return SegmentBoxDistanceSq(y->SegmentA(), y->SegmentB(), *x) <= y->radius * y->radius;
                default:
                    break;
            }
            break;
        case Kind::Sphere:
            if (y->kind == Kind::Sphere) {
                float r = x->radius + y->radius;
                Vector3 d = x->center - y->center;
                return glm::dot(d, d) <= r * r;
            }
            if (y->kind == Kind::Capsule) {
                float r = x->radius + y->radius;
                return PointSegmentDistanceSq(x->center, y->SegmentA(), y->SegmentB()) <= r * r;
            }
            break;
        case Kind::Capsule: {
            float r = x->radius + y->radius;
            // Two capsules touch when their inner segments come within the sum of the radii,
            // compared squared to avoid a root.
            return SegmentSegmentDistanceSq(x->SegmentA(), x->SegmentB(), y->SegmentA(), y->SegmentB()) <=
                   r * r;
        }
        default:
            break;
    }
    return GjkOverlap(a, b);
}

bool Raycast(const WorldShape& shape, const Vector3& origin, const Vector3& direction, float maxT,
             CastHit& hit) {
    if (shape.kind == WorldShape::Kind::Sphere) {
        float t;
        if (!RaySphere(origin, direction, shape.center, shape.radius, t) || t > maxT) return false;
        hit.t = t;
        hit.point = origin + direction * t;
        hit.normal = Normalized(hit.point - shape.center);
        return true;
    }
    if (shape.kind == WorldShape::Kind::Capsule) return CastCapsule(shape, origin, 0.f, direction, maxT, hit);
    if (shape.kind == WorldShape::Kind::Hull) return CastHull(shape, origin, 0.f, direction, maxT, hit);
    // Turning the ray into the box's frame keeps lengths, so t found there also holds for the
    // world ray.
    Vector3 o = ToLocal(shape, origin);
    Vector3 d = glm::transpose(shape.axes) * direction;
    float tEnter, tExit;
    int axis;
    if (!Slabs(o, d, shape.halfExtents, tEnter, tExit, axis)) return false;
    if (tEnter < 0.f || axis < 0 || tEnter > maxT) return false;  // inside, or behind
    Vector3 n{0.f};
    // The normal faces against the ray: moving towards +x, it enters through the -x face and gets
    // -1.
    n[axis] = d[axis] > 0.f ? -1.f : 1.f;
    hit.t = tEnter;
    hit.point = origin + direction * tEnter;
    hit.normal = shape.axes * n;
    return true;
}

bool SphereCast(const WorldShape& shape, const Vector3& origin, float radius, const Vector3& direction,
                float maxT, CastHit& hit) {
    if (shape.kind == WorldShape::Kind::Sphere) {
        float t;
        if (!RaySphere(origin, direction, shape.center, shape.radius + radius, t) || t > maxT) return false;
        Vector3 c = origin + direction * t;
        hit.t = t;
        hit.normal = Normalized(c - shape.center);
        hit.point = shape.center + hit.normal * shape.radius;
        return true;
    }
    if (shape.kind == WorldShape::Kind::Capsule)
        return CastCapsule(shape, origin, radius, direction, maxT, hit);
    if (shape.kind == WorldShape::Kind::Hull) return CastHull(shape, origin, radius, direction, maxT, hit);
    // The swept sphere's centre against the box grown by the radius with rounded edges: the flat
    // faces come from a slab test of the grown box, edges are cylinders, corners are spheres.
    const Vector3& e = shape.halfExtents;
    Vector3 o = ToLocal(shape, origin);
    Vector3 d = glm::transpose(shape.axes) * direction;
    {
        Vector3 q = glm::clamp(o, -e, e);
        Vector3 diff = o - q;
        // Uses the rounded distance, not the grown box, because a start in one of that box's
        // square corners may still be clear of the real box.
        if (glm::dot(diff, diff) <= radius * radius) return false;  // overlapping at the start
    }
    float tEnter, tExit;
    int axis;
    if (!Slabs(o, d, e + Vector3(radius), tEnter, tExit, axis)) return false;
    if (tExit < 0.f || tEnter > maxT) return false;
    // Starting in such a corner puts the entry behind the origin, so the search begins at the
    // start itself.
    tEnter = std::max(tEnter, 0.f);
    Vector3 p = o + d * tEnter;
    int outside = 0;
    for (int i = 0; i < 3; ++i) outside += std::abs(p[i]) > e[i];
    float t = std::numeric_limits<float>::infinity();
    // Beyond at most one face of the original box, the entry is on a flat side and exact.
    // Otherwise it is in a square corner that the rounded shape does not fill, and any way from
    // there to a flat side leads through an edge cylinder or corner sphere, so those suffice.
    if (outside <= 1) {
        t = tEnter;
    } else {
        for (int k = 0; k < 3; ++k) {
            int i = (k + 1) % 3, j = (k + 2) % 3;
            for (float si : {-1.f, 1.f})
                for (float sj : {-1.f, 1.f}) {
                    // The edge along axis k at (si * e_i, sj * e_j): a cylinder in the (i, j) plane.
                    float mx = o[i] - si * e[i], my = o[j] - sj * e[j];
                    float a = d[i] * d[i] + d[j] * d[j];
                    if (a < 1e-12f) continue;
                    float b = mx * d[i] + my * d[j];
                    float c = mx * mx + my * my - radius * radius;
                    float disc = b * b - a * c;
                    if (c <= 0.f || disc < 0.f) continue;
                    // With half extents of 1, radius 0.5 and a ray from (5, 1.4, 0) along -x, the
                    // slabs enter at 3.5. The z edge at (1, 1) gives b = -4 and disc = 0.09, so
                    // the real contact is at 3.7.
                    float tc = (-b - std::sqrt(disc)) / a;
                    if (tc < 0.f) continue;
                    float along = o[k] + d[k] * tc;
                    // Past the ends of the edge, the corner spheres take over.
                    if (along < -e[k] || along > e[k]) continue;
                    t = std::min(t, tc);
                }
        }
        for (int corner = 0; corner < 8; ++corner) {
            // The three bits of corner choose the signs: 5 is binary 101, which gives (+x, -y,
            // +z).
            Vector3 c{corner & 1 ? e.x : -e.x, corner & 2 ? e.y : -e.y, corner & 4 ? e.z : -e.z};
            float tc;
            if (RaySphere(o, d, c, radius, tc)) t = std::min(t, tc);
        }
    }
    if (!(t <= maxT)) return false;
    Vector3 centerLocal = o + d * t;
    Vector3 onBox = glm::clamp(centerLocal, -e, e);
    Vector3 n = Normalized(centerLocal - onBox);
    // With a radius of 0 the centre lands on the box itself and the difference has no direction,
    // so the normal is taken from the slab entered, as in Raycast.
    if (SqrMagnitude(n) == 0.f && axis >= 0) {
        n = Vector3(0.f);
        n[axis] = d[axis] > 0.f ? -1.f : 1.f;
    }
    hit.t = t;
    hit.point = shape.center + shape.axes * onBox;
    hit.normal = shape.axes * n;
    return true;
}

}  // namespace engine::physics_detail
