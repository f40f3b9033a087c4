// The exact tests under the trigger grid and the queries, checked against independent answers:
// Bullet's GJK on the same shapes as hulls, dense sampling, and bisection along casts.
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "engine/physics/shape_tests.h"

namespace engine::physics_detail {
namespace {

// The three angles cover full turns in degrees. The seed fixes the random stream, but C++ leaves
// the order of the three argument calls open, so another compiler may build other rotations from
// the same seed.
Quaternion RandomRotation(std::mt19937& random) {
    std::uniform_real_distribution<float> angle(0.f, 360.f);
    return Quat::Euler(angle(random), angle(random), angle(random));
}

// The eight corners of a box, in its own frame, as hull points.
std::array<btVector3, 8> Corners(const Vector3& half) {
    std::array<btVector3, 8> out;
    // Bits 0, 1 and 2 of i choose the sign on x, y and z: i = 5 is binary 101 and gives (+x, -y,
    // +z).
    for (int i = 0; i < 8; ++i)
        out[i] = btVector3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z);
    return out;
}

// One pair of shapes with the answer worked out by hand; name is printed when the check fails.
struct OverlapCase {
    const char* name;
    WorldShape a, b;
    bool overlap;
};

const Quaternion kTurn45y = Quat::Euler(0.f, 45.f, 0.f);

TEST(ShapeTests, OverlapCases) {
    // Touching counts as overlap. The turned box at 1.2 reaches back to 1.2 - 0.707 = 0.493,
    // inside the face at 0.5; at 1.25 it stops at 0.543. The sphere at (0.9, 0.9) is sqrt(0.4² +
    // 0.4²) = 0.566 from the box edge, beyond its radius 0.5; at 0.8 the distance is 0.424. A
    // capsule's length argument is half its inner segment, without the caps: centred at y = 2.4 it
    // ends at 2.4 - 1.5 - 0.5 = 0.4, inside the box.
    const OverlapCase cases[] = {
        {"boxes apart on a face axis", MakeBox(Vec3::zero, Quat::identity, Vector3(0.5f)),
         MakeBox(Vector3(1.01f, 0.f, 0.f), Quat::identity, Vector3(0.5f)), false},
        {"boxes touching", MakeBox(Vec3::zero, Quat::identity, Vector3(0.5f)),
         MakeBox(Vector3(1.f, 0.f, 0.f), Quat::identity, Vector3(0.5f)), true},
        {"turned box edge into a face", MakeBox(Vec3::zero, Quat::identity, Vector3(0.5f)),
         MakeBox(Vector3(1.2f, 0.f, 0.f), kTurn45y, Vector3(0.5f)), true},
        {"turned box edge short of a face", MakeBox(Vec3::zero, Quat::identity, Vector3(0.5f)),
         MakeBox(Vector3(1.25f, 0.f, 0.f), kTurn45y, Vector3(0.5f)), false},
        {"sphere by a box corner, bounds overlap", MakeBox(Vec3::zero, Quat::identity, Vector3(0.5f)),
         MakeSphere(Vector3(0.9f, 0.9f, 0.f), 0.5f), false},
        {"sphere into a box corner", MakeBox(Vec3::zero, Quat::identity, Vector3(0.5f)),
         MakeSphere(Vector3(0.8f, 0.8f, 0.f), 0.5f), true},
        {"capsule lying past a box edge", MakeBox(Vec3::zero, Quat::identity, Vector3(0.5f)),
         MakeCapsule(Vector3(0.9f, 0.9f, 0.f), Quat::identity, 0.5f, 1.f, 2), false},
        {"capsule lying over a box edge", MakeBox(Vec3::zero, Quat::identity, Vector3(0.5f)),
         MakeCapsule(Vector3(0.8f, 0.8f, 0.f), Quat::identity, 0.5f, 1.f, 2), true},
        {"capsule end into a box", MakeBox(Vec3::zero, Quat::identity, Vector3(0.5f)),
         MakeCapsule(Vector3(0.f, 2.4f, 0.f), Quat::identity, 0.5f, 1.5f, 1), true},
        {"capsule end above a box", MakeBox(Vec3::zero, Quat::identity, Vector3(0.5f)),
         MakeCapsule(Vector3(0.f, 2.6f, 0.f), Quat::identity, 0.5f, 1.5f, 1), false},
        {"crossed capsules apart", MakeCapsule(Vec3::zero, Quat::identity, 0.2f, 1.f, 0),
         MakeCapsule(Vector3(0.f, 0.5f, 0.f), Quat::identity, 0.2f, 1.f, 2), false},
        {"crossed capsules touching", MakeCapsule(Vec3::zero, Quat::identity, 0.25f, 1.f, 0),
         MakeCapsule(Vector3(0.f, 0.45f, 0.f), Quat::identity, 0.25f, 1.f, 2), true},
        {"spheres apart", MakeSphere(Vec3::zero, 0.5f), MakeSphere(Vector3(0.f, 0.f, 1.01f), 0.5f), false},
        {"sphere on a capsule side", MakeSphere(Vector3(0.9f, 0.f, 0.f), 0.5f),
         MakeCapsule(Vec3::zero, Quat::identity, 0.5f, 1.f, 1), true},
    };
    for (const OverlapCase& c : cases) {
        EXPECT_EQ(Overlap(c.a, c.b), c.overlap) << c.name;
        // The answer must not depend on argument order, so a pair of different shape kinds is
        // tried both ways round.
        EXPECT_EQ(Overlap(c.b, c.a), c.overlap) << c.name << " (swapped)";
    }
}

TEST(ShapeTests, BoxSeparatingAxesAgreeWithGjkOnTheSameBoxes) {
    // A fixed seed, so a failing case number can be run again.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> pos(-1.5f, 1.5f), size(0.1f, 1.f);
    int decided = 0, overlapping = 0;
    for (int i = 0; i < 3000; ++i) {
        Vector3 ha(size(random), size(random), size(random)), hb(size(random), size(random), size(random));
        Quaternion ra = RandomRotation(random), rb = RandomRotation(random);
        Vector3 pb(pos(random), pos(random), pos(random));
        // Skip pairs within 1% of touching, where either answer is fair.
        auto corners = Corners(ha * 0.99f);
        // Making the first box a hull sends the pair through GJK instead of the box test. If the
        // shrunken boxes overlap, so do the true ones; if the grown ones are apart, so are the
        // true ones. When both answers agree, the true answer is therefore known.
        auto grown = Corners(ha * 1.01f);
        bool shrunk = Overlap(MakeHull(Vec3::zero, ra, corners.data(), 8), MakeBox(pb, rb, hb * 0.99f));
        bool large = Overlap(MakeHull(Vec3::zero, ra, grown.data(), 8), MakeBox(pb, rb, hb * 1.01f));
        if (shrunk != large) continue;
        ++decided;
        // The bool adds 1 for an overlapping pair and 0 for one apart.
        overlapping += shrunk;
        ASSERT_EQ(Overlap(MakeBox(Vec3::zero, ra, ha), MakeBox(pb, rb, hb)), shrunk) << "case " << i;
    }
    // These limits keep the loop from passing on nothing: at most 499 of the 3000 pairs may be
    // skipped, and both answers must turn up more than 300 times.
    EXPECT_GT(decided, 2500);
    EXPECT_GT(overlapping, 300);
    EXPECT_LT(overlapping, decided - 300);
}

TEST(ShapeTests, SegmentToBoxDistanceMatchesDenseSampling) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> pos(-2.f, 2.f), size(0.1f, 1.f);
    for (int i = 0; i < 500; ++i) {
        // The box centre stays within 0.4 of the origin on each axis while segment ends range to
        // 2, so segments pass through, near and well clear of the box.
        WorldShape box = MakeBox(Vector3(pos(random), pos(random), pos(random)) * 0.2f,
                                 RandomRotation(random), Vector3(size(random), size(random), size(random)));
        Vector3 a(pos(random), pos(random), pos(random)), b(pos(random), pos(random), pos(random));
        float exact = SegmentBoxDistanceSq(a, b, box);
        float sampled = std::numeric_limits<float>::infinity();
        // Both ends are sampled too, k = 0 and k = 2000, since the nearest point is often an end.
        for (int k = 0; k <= 2000; ++k) {
            Vector3 p = a + (b - a) * (k / 2000.f);
            // The columns of axes are the box's own directions, so the transpose undoes its
            // rotation and brings p into the box's frame.
            Vector3 local = glm::transpose(box.axes) * (p - box.center);
            // Clamping gives the nearest point of the box; what remains is the offset to it, zero
            // for a point inside.
            Vector3 out = local - glm::clamp(local, -box.halfExtents, box.halfExtents);
            sampled = std::min(sampled, glm::dot(out, out));
        }
        // Samples are points of the segment, so none can be nearer than the true minimum. The
        // margin covers rounding.
        ASSERT_LE(exact, sampled + 1e-5f) << "case " << i;
        // A segment is at most sqrt(48) = 6.93 long, so samples lie at most 0.0035 apart and one
        // is within 0.0018 of the nearest point. The distance changes no faster than the point
        // moves, which keeps the gap under 5e-3.
        ASSERT_NEAR(std::sqrt(exact), std::sqrt(sampled), 5e-3f) << "case " << i;
    }
}

// The first t where the swept sphere overlaps, found by stepping and bisection on Overlap.
float FirstOverlap(const WorldShape& shape, const Vector3& o, float r, const Vector3& d, float maxT) {
    // With maxT = 8 a step is 0.02 long. An overlap that begins and ends between two steps is
    // missed, which is why callers skip grazing casts.
    constexpr int kSteps = 400;
    float previous = 0.f;
    // Starts at 1: t = 0 is never tested, and the caller must start clear of the shape for the
    // first bracket to hold.
    for (int k = 1; k <= kSteps; ++k) {
        float t = maxT * k / kSteps;
        if (!Overlap(MakeSphere(o + d * t, r), shape)) {
            previous = t;
            continue;
        }
        // lo is clear and hi overlaps, and each halving keeps it so. Thirty halvings of 0.02 go
        // below what a float can tell apart.
        float lo = previous, hi = t;
        for (int j = 0; j < 30; ++j) {
            float mid = 0.5f * (lo + hi);
            (Overlap(MakeSphere(o + d * mid, r), shape) ? hi : lo) = mid;
        }
        return hi;
    }
    // No sample overlapped. Callers test for a value of zero or more.
    return -1.f;
}

TEST(ShapeTests, SphereAndRayCastsMeetWhereTheSweptShapeFirstOverlaps) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0.f, 1.f), pos(-1.f, 1.f);
    int hits = 0;
    for (int i = 0; i < 800; ++i) {
        Quaternion rot = RandomRotation(random);
        auto corners = Corners(Vector3(0.2f + unit(random), 0.2f + unit(random), 0.2f + unit(random)));
        // All four are built each round though one is used. The capsule's axis cycles with i % 3
        // and the shape with i % 4, so capsules get all three axes.
        WorldShape shapes[] = {
            MakeBox(Vec3::zero, rot, Vector3(0.2f + unit(random), 0.2f + unit(random), 0.2f + unit(random))),
            MakeCapsule(Vec3::zero, rot, 0.1f + 0.4f * unit(random), 0.8f * unit(random), i % 3),
            MakeSphere(Vec3::zero, 0.2f + unit(random)),
            MakeHull(Vec3::zero, rot, corners.data(), 8),
        };
        const WorldShape& shape = shapes[i % 4];
        // The farthest any shape reaches is a box corner at 1.2 * sqrt(3) = 2.08. With the largest
        // cast radius, 0.55, that is 2.63, so a start 4 away is clear.
        Vector3 o = Normalized(Vector3(pos(random), pos(random), pos(random))) * 4.f;
        Vector3 aim = Vector3(pos(random), pos(random), pos(random)) * 0.8f;
        Vector3 d = Normalized(aim - o);
        // Rounds 0 to 3 of each sixteen are rays, one against each shape; the others sweep a
        // sphere.
        float r = ((i / 4) % 4 == 0) ? 0.f : 0.05f + 0.5f * unit(random);
        CastHit hit;
        bool found = r > 0.f ? SphereCast(shape, o, r, d, 8.f, hit) : Raycast(shape, o, d, 8.f, hit);
        // Bisection on Overlap needs a sphere; a ray is a sphere of radius nearly zero.
        float expected = FirstOverlap(shape, o, std::max(r, 1e-5f), d, 8.f);
        // A cast that only grazes the shape may fall between the samples: skip those.
        bool grazing = (FirstOverlap(shape, o, r + 3e-3f, d, 8.f) >= 0.f) !=
                       (FirstOverlap(shape, o, std::max(r - 3e-3f, 1e-5f), d, 8.f) >= 0.f);
        // A sphere 3e-3 fatter and one 3e-3 thinner disagree on whether there is a hit, so either
        // answer would be fair.
        if (grazing) continue;
        ASSERT_EQ(found, expected >= 0.f) << "case " << i << " expected t " << expected;
        if (!found) continue;
        ++hits;
        ASSERT_NEAR(hit.t, expected, 2e-3f) << "case " << i;
        // The point is on the shape and the normal faces the caster.
        ASSERT_LT(glm::dot(hit.normal, d), 0.f) << "case " << i;
        // The small radius allows for rounding that leaves the point just off the surface.
        ASSERT_TRUE(Overlap(MakeSphere(hit.point, 1e-3f), shape)) << "case " << i;
    }
    // Guards against a run in which nearly all casts miss or are skipped.
    EXPECT_GT(hits, 200);
}

TEST(ShapeTests, CastsStartingInsideOrOverlappingReportNothing) {
    WorldShape box = MakeBox(Vec3::zero, kTurn45y, Vector3(1.f));
    CastHit hit;
    EXPECT_FALSE(Raycast(box, Vector3(0.5f, 0.f, 0.f), Vec3::right, 10.f, hit));
    // The turned box reaches 1.414 along x and the sphere begins at 1.5 - 0.2 = 1.3, so they
    // already overlap though the sphere's centre is outside.
    EXPECT_FALSE(SphereCast(box, Vector3(1.5f, 0.f, 0.f), 0.2f, Vec3::right, 10.f, hit));
    EXPECT_TRUE(SphereCast(box, Vector3(-5.f, 0.f, 0.f), 0.2f, Vec3::right, 10.f, hit));
    EXPECT_FALSE(SphereCast(box, Vector3(-5.f, 0.f, 0.f), 0.2f, Vec3::left, 10.f, hit)) << "moving away";
    WorldShape capsule = MakeCapsule(Vec3::zero, Quat::identity, 0.5f, 1.f, 1);
    // y = 1.2 is past the inner segment's end at 1 but inside the round cap, which reaches 1.5.
    EXPECT_FALSE(Raycast(capsule, Vector3(0.f, 1.2f, 0.f), Vec3::up, 10.f, hit));
    ASSERT_TRUE(Raycast(capsule, Vector3(0.f, 5.f, 0.f), Vec3::down, 10.f, hit));
    // From 5 down to the top of the cap at 1.5.
    EXPECT_NEAR(hit.t, 3.5f, 1e-5f);
    EXPECT_NEAR(hit.normal.y, 1.f, 1e-5f);
}

TEST(ShapeTests, HullsGoThroughGjk) {
    auto corners = Corners(Vector3(0.5f));
    WorldShape cube = MakeHull(Vector3(3.f, 0.f, 0.f), Quat::identity, corners.data(), 8);
    // The bounds must include the hull's position: 3 - 0.5.
    EXPECT_NEAR(cube.boundsMin.x, 2.5f, 1e-6f);
    // The near face is 0.5 from the sphere's centre, so 0.55 reaches it and 0.45 does not.
    EXPECT_TRUE(Overlap(cube, MakeSphere(Vector3(2.f, 0.f, 0.f), 0.55f)));
    EXPECT_FALSE(Overlap(cube, MakeSphere(Vector3(2.f, 0.f, 0.f), 0.45f)));
    CastHit hit;
    ASSERT_TRUE(Raycast(cube, Vec3::zero, Vec3::right, 10.f, hit));
    // GJK closes in by steps, so hull casts get a wider tolerance than the capsule's 1e-5.
    EXPECT_NEAR(hit.t, 2.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1.f, 1e-3f);
    ASSERT_TRUE(SphereCast(cube, Vec3::zero, 0.5f, Vec3::right, 10.f, hit));
    // The sphere's front touches the face at 2.5 when its centre is at 2.5 - 0.5.
    EXPECT_NEAR(hit.t, 2.f, 1e-3f);
    EXPECT_FALSE(Raycast(cube, Vector3(3.f, 0.f, 0.f), Vec3::right, 10.f, hit)) << "from inside";
}

}  // namespace
}  // namespace engine::physics_detail
