// Queries: ray casts with layer masks and the trigger option, hits on grid triggers and on parts
// of bodies, endless rays, RaycastAll, sphere casts, overlap tests, and what queries see after
// colliders move.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "engine/core/game_object.h"
#include "engine/physics/shape_tests.h"
#include "tests/engine/physics/physics_test_support.h"

namespace engine {
namespace {

using ::testing::IsEmpty;
using testing::PhysicsTest;
using ::testing::UnorderedElementsAre;
using QTI = QueryTriggerInteraction;

// A null collider becomes "none", the same word the tables and the brute-force search use for a
// miss, so hits and misses can be compared as plain strings. No scene object may therefore be
// called "none".
std::string NameOf(const Collider* c) {
    return c ? c->gameObject().GetName() : "none";
}

// Keeps the order of the query's result. The overlap tests match these names with
// UnorderedElementsAre, so they do not depend on that order.
std::vector<std::string> Names(const std::vector<Collider*>& colliders) {
    std::vector<std::string> out;
    for (Collider* c : colliders) out.push_back(NameOf(c));
    return out;
}

class QueriesTest : public PhysicsTest {
public:
    // A solid box without a body, the counterpart of Grass, which makes a trigger. The layer is
    // set before the box is added, so the collider is on its final layer from the moment it
    // exists.
    GameObject* Solid(const std::string& name, const Vector3& position, const Vector3& size = Vector3(1.f),
                      int layer = 0) {
        GameObject* go = Object(name, position);
        go->SetLayer(layer);
        Box(go, size);
        return go;
    }
};

// A row along +x, in order: grid trigger, Bullet trigger (layer 5), a box on the ignore-raycast
// layer, a box on layer 8, a plain wall.
class RaycastFilters : public QueriesTest {
public:
    // All five objects are centred on the line y = 0, z = 0, so a ray from x = -10 toward +x
    // crosses them in the order they are built here. The case table depends on that order: each
    // filter strips away the nearer objects until the expected one comes first. Moving an object
    // past another changes the expected names.
    RaycastFilters() {
        Grass("trigger", Vector3(-6.f, 0.f, 0.f));
        GameObject* capsule = Object("bulletTrigger", Vector3(-4.f, 0.f, 0.f));
        capsule->SetLayer(5);
        capsule->AddComponent<CapsuleCollider>(0.5f, 2.f)->SetIsTrigger(true);
        Solid("ignored", Vector3(-2.f, 0.f, 0.f), Vector3(1.f), 2);
        Solid("layer8", Vec3::zero, Vector3(1.f), 8);
        Solid("wall", Vector3(4.f, 0.f, 0.f));
    }
};

// One ray through the row. The name becomes part of the test's name, so it must be unique and hold
// only letters and digits. An expected value of "none" means that the ray must miss.
struct FilterCase {
    const char* name;
    int mask;
    QTI triggers;
    bool globalHitsTriggers;
    const char* expected;
};

class RaycastFilterCases : public RaycastFilters, public ::testing::WithParamInterface<FilterCase> {};

// Each row differs from a neighbour in the mask, the trigger option or the global switch. In
// GlobalSettingOff, for example, UseGlobal with the switch off drops "trigger" and
// "bulletTrigger", the default mask drops "ignored" on layer 2, and "layer8" is the first one
// left. Going to AllLayers with Ignore brings "ignored" back in front of it.
const FilterCase kFilterCases[] = {
    {"DefaultsHitTheGridTrigger", Physics::DefaultRaycastLayers, QTI::UseGlobal, true, "trigger"},
    {"IgnoreTriggersSkipsIgnoreRaycastLayer", Physics::DefaultRaycastLayers, QTI::Ignore, true, "layer8"},
    {"GlobalSettingOff", Physics::DefaultRaycastLayers, QTI::UseGlobal, false, "layer8"},
    {"CollideOverridesGlobal", Physics::DefaultRaycastLayers, QTI::Collide, false, "trigger"},
    {"AllLayersReachLayerTwo", Physics::AllLayers, QTI::Ignore, true, "ignored"},
    {"OnlyLayerZero", LayerMask::GetMask({0}), QTI::Ignore, true, "wall"},
    {"OnlyLayerEight", LayerMask::GetMask({8}), QTI::Collide, true, "layer8"},
    {"BulletTriggerByItsLayer", LayerMask::GetMask({5}), QTI::Collide, true, "bulletTrigger"},
    {"BulletTriggerIgnored", LayerMask::GetMask({5}), QTI::Ignore, true, "none"},
    {"EmptyMask", 0, QTI::Collide, true, "none"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RaycastFilterCases, ::testing::ValuesIn(kFilterCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs both Raycast overloads with the same arguments, so the one that only returns a bool must
// agree with the one that fills in a hit.
TEST_P(RaycastFilterCases, HitsTheFirstMatchingCollider) {
    const FilterCase& c = GetParam();
    Physics::SetQueriesHitTriggers(c.globalHitsTriggers);
    RaycastHit hit;
    bool any = Physics::Raycast(Vector3(-10.f, 0.f, 0.f), Vec3::right, hit, kInfinity, c.mask, c.triggers);
    // The collider is read only after a hit. The two branches combine to a std::string, so the
    // comparison with the expected literal is by content and not by address.
    EXPECT_EQ(any ? NameOf(hit.collider) : "none", c.expected);
    EXPECT_EQ(Physics::Raycast(Vector3(-10.f, 0.f, 0.f), Vec3::right, kInfinity, c.mask, c.triggers),
              std::string(c.expected) != "none");
}

// The cart sits at y = 1 and the roof 0.5 above it, so the roof's centre is at y = 1.5 and its top
// at y = 2, which is 8 below the ray's start. No step is taken first: colliders can be hit as soon
// as they are added.
TEST_F(QueriesTest, HitOnAPartOfABodyNamesThePartTheBodyAndTheBodysTransform) {
    GameObject* cart = Object("cart", Vector3(0.f, 1.f, 0.f));
    Rigidbody* rb = Body(cart, false);
    rb->SetUseGravity(false);
    GameObject* roof = Object("roof", Vector3(2.f, 0.5f, 0.f), &cart->transform());
    Box(roof, Vector3(1.f));
    Box(Object("base", Vector3(-2.f, 0.f, 0.f), &cart->transform()), Vector3(1.f));

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(2.f, 10.f, 0.f), Vec3::down, hit));
    EXPECT_EQ(NameOf(hit.collider), "roof");
    EXPECT_EQ(hit.rigidbody, rb);
    // The hit's transform is the body's, not that of the child holding the collider. Code that
    // wants the part must go through hit.collider.
    EXPECT_EQ(hit.transform, &cart->transform());
    EXPECT_NEAR(hit.distance, 10.f - 2.f, 1e-3f);
    EXPECT_NEAR(hit.point.y, 2.f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.f, 1e-4f);

    // A second ray at the other part shows that the collider comes from the spot that was hit, not
    // merely from the body.
    ASSERT_TRUE(Physics::Raycast(Vector3(-2.f, 10.f, 0.f), Vec3::down, hit));
    EXPECT_EQ(NameOf(hit.collider), "base");
}

// The same kind of hit without a body: rigidbody is null and transform is the collider's own. The
// block is turned before the first query.
TEST_F(QueriesTest, HitOnAGridTriggerHasItsSurface) {
    GameObject* grass = Grass("grass", Vector3(3.f, 0.f, 0.f));
    grass->transform().SetRotation(Quat::Euler(0.f, 45.f, 0.f));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0.f, 0.f, 0.f), Vec3::right, hit));
    EXPECT_EQ(NameOf(hit.collider), "grass");
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_EQ(hit.transform, &grass->transform());
    // A cube turned 45 degrees shows an edge: half its diagonal from its centre.
    EXPECT_NEAR(hit.distance, 3.f - std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(hit.point.x, 3.f - std::sqrt(0.5f), 1e-4f);
    // The ray meets the edge between two faces whose normals both have x = -0.7071, so the bound
    // of -0.7 accepts whichever face is reported.
    EXPECT_LT(hit.normal.x, -0.7f);
}

// The solid wall and the grass trigger are both checked far from the origin. The wall's near face
// is at x = 3999.5, which is 6999.5 from the start at x = -3000, while a limit of 5000 ends at x =
// 2000. The trigger's near face is at z = 2999.5, so a limit of 2999 stops half a unit short.
TEST_F(QueriesTest, EndlessRaysReachFarCollidersAndLimitedOnesStopShort) {
    Solid("wall", Vector3(4000.f, 0.f, 0.f), Vector3(1.f, 10.f, 10.f));
    Grass("far", Vector3(0.f, 0.f, 3000.f));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(-3000.f, 0.f, 0.f), Vec3::right, hit));
    EXPECT_NEAR(hit.distance, 6999.5f, 0.05f);
    EXPECT_FALSE(Physics::Raycast(Vector3(-3000.f, 0.f, 0.f), Vec3::right, 5000.f));
    ASSERT_TRUE(Physics::Raycast(Vec3::zero, Vec3::forward, hit));
    EXPECT_EQ(NameOf(hit.collider), "far");
    EXPECT_NEAR(hit.distance, 2999.5f, 0.01f);
    EXPECT_FALSE(Physics::Raycast(Vec3::zero, Vec3::forward, 2999.f));
    // A zero direction and a zero length are both answered with a miss.
    EXPECT_FALSE(Physics::Raycast(Vec3::zero, Vec3::zero, hit)) << "no direction";
    EXPECT_FALSE(Physics::Raycast(Vec3::zero, Vec3::forward, hit, 0.f));
}

// The first ray starts inside the solid box and must pass on to the grass. The second starts at
// the centre of the grass trigger and must pass on to the wall. Together they cover both kinds of
// collider.
TEST_F(QueriesTest, RaysStartingInsideAColliderDoNotReportIt) {
    Solid("box", Vec3::zero, Vector3(2.f));
    Grass("grass", Vector3(0.f, 0.f, 5.f), Vector3(2.f));
    Solid("wall", Vector3(0.f, 0.f, 10.f));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3::zero, Vec3::forward, hit));
    EXPECT_EQ(NameOf(hit.collider), "grass");
    ASSERT_TRUE(Physics::Raycast(Vector3(0.f, 0.f, 5.f), Vec3::forward, hit));
    EXPECT_EQ(NameOf(hit.collider), "wall");
}

// Near surfaces lie at x = 1.5, 3.5, 5.5 and 7.5, and the last box starts at 19.5, past the limit
// of 12. "front" and "back" belong to the same body, yet each is reported, so results are per
// collider and not per body.
TEST_F(QueriesTest, RaycastAllReportsEveryColliderCrossedOnce) {
    Grass("grass", Vector3(2.f, 0.f, 0.f));
    Solid("box", Vector3(4.f, 0.f, 0.f));
    GameObject* cart = Object("cart", Vector3(6.f, 0.f, 0.f));
    Body(cart, true);
    Sphere(Object("front", Vector3(0.f, 0.f, 0.f), &cart->transform()), 0.5f);
    Sphere(Object("back", Vector3(2.f, 0.f, 0.f), &cart->transform()), 0.5f);
    Solid("beyond", Vector3(20.f, 0.f, 0.f));

    auto hits = Physics::RaycastAll(Vec3::zero, Vec3::right, 12.f);
    // Sorted here so that the test does not rely on the order in which RaycastAll returns its
    // hits.
    std::sort(hits.begin(), hits.end(), [](auto& a, auto& b) { return a.distance < b.distance; });
    std::vector<std::string> names;
    for (auto& h : hits) names.push_back(NameOf(h.collider));
    EXPECT_THAT(names, ::testing::ElementsAre("grass", "box", "front", "back"));
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_NEAR(hits[0].distance, 1.5f, 1e-4f);
    EXPECT_NEAR(hits[3].distance, 7.5f, 1e-3f);
    EXPECT_EQ(hits[2].rigidbody, cart->GetComponent<Rigidbody>());

    // Ignoring triggers removes only the grass, which leaves three of the four.
    EXPECT_EQ(
        Physics::RaycastAll(Vec3::zero, Vec3::right, 12.f, Physics::DefaultRaycastLayers, QTI::Ignore).size(),
        3u);
    // Four colliders are crossed but the array holds two. The count returned is the number of
    // entries written, so it stops at the array's size.
    RaycastHit few[2];
    EXPECT_EQ(Physics::RaycastNonAlloc(Vec3::zero, Vec3::right, few, 12.f), 2);
}

// Rays through a field of turned blocks and balls must find what a test of every block finds:
// the grid walk may not skip a cell, whatever the cell size.
class GridRays : public QueriesTest, public ::testing::WithParamInterface<float> {};

// Test names cannot hold a decimal point, so the size is multiplied by ten: Cell0, Cell3, Cell10
// and Cell70.
INSTANTIATE_TEST_SUITE_P(CellSizes, GridRays, ::testing::Values(0.f, 0.3f, 1.f, 7.f),
                         [](const auto& info) { return testing::Named("Cell", int(info.param * 10)); });

// Compares the world's ray cast with a plain loop over every trigger. The seed is fixed, but some
// calls draw several numbers in their arguments, and the compiler chooses the order of those
// draws. The field may thus differ between compilers, which does no harm since both searches look
// at the same field.
TEST_P(GridRays, FindTheSameClosestHitAsTestingEveryTrigger) {
    World().SetStaticTriggerCellSize(GetParam());
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    std::vector<GameObject*> field;
    // 900 triggers spaced 1.1 apart, covering 0 to 31.9 in x and z. Those with (x + z) divisible
    // by 5 are balls, 180 in all, and the rest are turned boxes.
    for (int x = 0; x < 30; ++x)
        for (int z = 0; z < 30; ++z) {
            GameObject* go =
                Object(testing::Named("g", x, z), Vector3(x * 1.1f, unit(random) * 0.5f, z * 1.1f));
            go->transform().SetRotation(Quat::Euler(unit(random) * 90.f, unit(random) * 90.f, 0.f));
            if ((x + z) % 5 == 0)
                Sphere(go, 0.3f + 0.2f * unit(random), true);
            else
                Box(go, Vector3(0.4f + 0.6f * unit(random), 0.3f, 0.4f + 0.6f * unit(random)), true);
            field.push_back(go);
        }
    int hits = 0;
    for (int i = 0; i < 300; ++i) {
        // Rays start at y = 3, above the top of any block, because a collider that holds the ray's
        // start is not reported. In x and z the start may lie up to 5 outside the field, so some
        // rays enter it from the side.
        Vector3 origin(unit(random) * 40.f - 5.f, 3.f, unit(random) * 40.f - 5.f);
        Vector3 target(unit(random) * 33.f, unit(random) * 0.5f, unit(random) * 33.f);
        Vector3 dir = Normalized(target - origin);
        float best = kInfinity;
        std::string expected = "none";
        for (GameObject* go : field) {
            Collider* c = go->GetComponent<Collider>();
            // The field holds only boxes and spheres, so a failed cast to BoxCollider means a
            // sphere, and the static_cast below relies on that. The shapes are built from size and
            // radius alone, so the comparison holds only while these objects keep their default
            // scale.
            auto* box = dynamic_cast<BoxCollider*>(c);
            const Transform& t = go->transform();
            physics_detail::WorldShape shape =
                box ? physics_detail::MakeBox(t.Position(), t.Rotation(), box->Size() * 0.5f)
                    : physics_detail::MakeSphere(t.Position(), static_cast<SphereCollider*>(c)->Radius());
            physics_detail::CastHit h;
            // The best distance so far is passed in and lowered with each nearer hit. The strict
            // comparison keeps the earlier block on an exact tie.
            if (physics_detail::Raycast(shape, origin, dir, best, h) && h.t < best) {
                best = h.t;
                expected = go->GetName();
            }
        }
        RaycastHit hit;
        bool any = Physics::Raycast(origin, dir, hit);
        // Checks the name first and stops at the first ray that differs, since a distance to
        // another block would say little.
        ASSERT_EQ(any ? NameOf(hit.collider) : "none", expected) << "ray " << i;
        if (any) {
            EXPECT_NEAR(hit.distance, best, 1e-4f)
                << "origin " << origin.x << "," << origin.y << "," << origin.z << " dir " << dir.x << ","
                << dir.y << "," << dir.z << " n " << hit.normal.x << "," << hit.normal.y << ","
                << hit.normal.z;
            ++hits;
        }
    }
    // Without this, a scene in which nearly every ray missed would pass with nothing compared.
    // More than half of the 300 rays must hit.
    EXPECT_GT(hits, 150);
}

// The ground has a gap too narrow for a sphere: a thin ray falls through, a sphere cast lands on
// the gap's edges. Ground made of Bullet boxes, or of grid triggers.
class SphereCastGap : public QueriesTest, public ::testing::WithParamInterface<bool> {};

INSTANTIATE_TEST_SUITE_P(Ground, SphereCastGap, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "GridTriggers" : "BulletBoxes"; });

TEST_P(SphereCastGap, FindsTheGroundARayMisses) {
    bool triggers = GetParam();
    for (float side : {-1.f, 1.f}) {
        GameObject* go = Object(side < 0 ? "left" : "right", Vector3(side * 2.1f, -0.5f, 0.f));
        Box(go, Vector3(4.f, 1.f, 4.f), triggers);
    }
    Vector3 origin(0.f, 5.f, 0.f);
    EXPECT_FALSE(Physics::Raycast(origin, Vec3::down, 100.f, Physics::DefaultRaycastLayers, QTI::Collide));
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast(origin, 0.3f, Vec3::down, hit, 100.f, Physics::DefaultRaycastLayers,
                                    QTI::Collide));
    // The sphere rests on the edges at x = +-0.1: its centre sqrt(0.3^2 - 0.1^2) above them.
    float height = std::sqrt(0.09f - 0.01f);
    EXPECT_NEAR(hit.distance, 5.f - height, 2e-3f);
    // The sphere touches both edges at once, so either may be reported, and only the size of x is
    // checked.
    EXPECT_NEAR(std::abs(hit.point.x), 0.1f, 2e-3f);
    EXPECT_NEAR(hit.point.y, 0.f, 2e-3f);
    // The normal points from the edge to the sphere's centre, so its y is 0.2828 / 0.3, about
    // 0.943.
    EXPECT_GT(hit.normal.y, 0.9f);
    // The sphere has to travel about 4.717 before it touches, so a limit of 4 finds nothing.
    EXPECT_FALSE(
        Physics::SphereCast(origin, 0.3f, Vec3::down, hit, 4.f, Physics::DefaultRaycastLayers, QTI::Collide));
    // Wide open ground: the flat face.
    ASSERT_TRUE(Physics::SphereCast(Vector3(2.f, 5.f, 0.f), 0.3f, Vec3::down, hit, kInfinity,
                                    Physics::DefaultRaycastLayers, QTI::Collide));
    EXPECT_NEAR(hit.distance, 4.7f, 2e-3f);
}

// The sphere starts wholly inside a solid box and a grid trigger, and neither is reported. The
// bumper's centre is at z = 9. Taking off its radius and the cast sphere's radius, 0.5 each,
// leaves a travel of 8.
TEST_F(QueriesTest, SphereCastSkipsWhatItStartsInAndHitsPartsOfBodies) {
    Solid("around", Vec3::zero, Vector3(3.f));
    Grass("grassAround", Vec3::zero, Vector3(3.f));
    GameObject* cart = Object("cart", Vector3(0.f, 0.f, 10.f));
    Body(cart, true);
    Sphere(Object("bumper", Vector3(0.f, 0.f, -1.f), &cart->transform()), 0.5f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast(Vec3::zero, 0.5f, Vec3::forward, hit));
    EXPECT_EQ(NameOf(hit.collider), "bumper");
    EXPECT_EQ(hit.rigidbody, cart->GetComponent<Rigidbody>());
    EXPECT_NEAR(hit.distance, 9.f - 1.f, 2e-3f);
}

TEST_F(QueriesTest, OverlapsAreExactNotJustBounds) {
    // Around the sphere of radius 1 at the origin: a turned block whose bounds reach into the
    // sphere but whose faces stay 0.34 away, a block that overlaps, a Bullet box, a part of a
    // body, a box on another layer.
    GameObject* near = Grass("nearCorner", Vector3(1.3f, 0.f, 1.3f));
    near->transform().SetRotation(Quat::Euler(0.f, 45.f, 0.f));
    // The remaining shapes reach well inside the sphere: this block's near face is 0.9 from the
    // origin, both boxes come within 0.7, and the wheel, centred at y = 0.8, comes within 0.5.
    Grass("overlapping", Vector3(0.f, 0.f, 1.4f));
    Solid("box", Vector3(-1.2f, 0.f, 0.f));
    GameObject* cart = Object("cart", Vector3(0.f, 5.f, 0.f));
    Body(cart, true);
    Sphere(Object("wheel", Vector3(0.f, -4.2f, 0.f), &cart->transform()), 0.3f);
    Solid("layer8", Vector3(0.f, -1.2f, 0.f), Vector3(1.f), 8);

    // With the default arguments triggers and layer 8 are included. The next two calls take away
    // first the triggers, then everything outside layer 8.
    EXPECT_THAT(Names(Physics::OverlapSphere(Vec3::zero, 1.f)),
                UnorderedElementsAre("overlapping", "box", "wheel", "layer8"));
    EXPECT_THAT(Names(Physics::OverlapSphere(Vec3::zero, 1.f, Physics::AllLayers, QTI::Ignore)),
                UnorderedElementsAre("box", "wheel", "layer8"));
    EXPECT_THAT(Names(Physics::OverlapSphere(Vec3::zero, 1.f, LayerMask::GetMask({8}))),
                UnorderedElementsAre("layer8"));
    EXPECT_TRUE(Physics::CheckSphere(Vec3::zero, 1.f));
    EXPECT_FALSE(Physics::CheckSphere(Vector3(0.f, 20.f, 0.f), 1.f));
    EXPECT_THAT(Physics::OverlapSphere(Vector3(0.f, 20.f, 0.f), 1.f), IsEmpty());
}

TEST_F(QueriesTest, OverlapBoxTakesItsOrientation) {
    // A turned block, and a query box beside it: square on, only the bounds meet; turned and
    // longer along the diagonal, it reaches the block's face.
    Grass("diagonal", Vector3(1.3f, 0.f, 1.3f))->transform().SetRotation(Quat::Euler(0.f, 45.f, 0.f));
    Vector3 center(0.5f, 0.f, 0.5f);
    EXPECT_THAT(Physics::OverlapBox(center, Vector3(0.35f, 0.3f, 0.35f)), IsEmpty());
    EXPECT_THAT(Physics::OverlapBox(center, Vector3(0.35f, 0.3f, 0.35f), Quat::Euler(0.f, 45.f, 0.f)),
                IsEmpty());
    EXPECT_THAT(Names(Physics::OverlapBox(center, Vector3(0.35f, 0.3f, 0.7f), Quat::Euler(0.f, 45.f, 0.f))),
                UnorderedElementsAre("diagonal"));
}

// The grid keeps a static trigger where it was enabled, and stepping does not refresh it. Code
// that moves such a trigger must call SyncTransforms before queries find it at the new place.
TEST_F(QueriesTest, MovedStaticTriggersAreSeenAfterSyncTransforms) {
    GameObject* grass = Grass("grass", Vector3(0.f, 0.f, 5.f));
    ASSERT_TRUE(Physics::Raycast(Vec3::zero, Vec3::forward));
    grass->transform().SetPosition(Vector3(0.f, 0.f, -5.f));
    Step();
    EXPECT_TRUE(Physics::Raycast(Vec3::zero, Vec3::forward)) << "still where it was enabled";
    EXPECT_FALSE(Physics::Raycast(Vec3::zero, Vec3::back));
    Physics::SyncTransforms();
    EXPECT_FALSE(Physics::Raycast(Vec3::zero, Vec3::forward));
    EXPECT_TRUE(Physics::Raycast(Vec3::zero, Vec3::back));
}

// Unlike a grid trigger, a solid static collider is picked up by the step itself, with no
// SyncTransforms call.
TEST_F(QueriesTest, MovedStaticCollidersInBulletFollowAtTheNextStep) {
    GameObject* wall = Solid("wall", Vector3(0.f, 0.f, 5.f));
    ASSERT_TRUE(Physics::Raycast(Vec3::zero, Vec3::forward));
    wall->transform().SetPosition(Vector3(0.f, 0.f, -5.f));
    Step();
    EXPECT_FALSE(Physics::Raycast(Vec3::zero, Vec3::forward));
    EXPECT_TRUE(Physics::Raycast(Vec3::zero, Vec3::back));
}

// Covers a scaled solid and a scaled trigger. The ball's radius becomes 1, so its surface is at z
// = 4. The slab becomes 4 wide and 0.5 high with its top at y = -2.75. The ray at x = 1.9 would
// miss it unscaled, as it would then end at x = 0.5.
TEST_F(QueriesTest, TransformScaleAppliesToShapes) {
    GameObject* ball = Object("ball", Vector3(0.f, 0.f, 5.f));
    ball->transform().SetLocalScale(Vector3(2.f));
    Sphere(ball, 0.5f);
    GameObject* slab = Object("slab", Vector3(0.f, -3.f, 0.f));
    slab->transform().SetLocalScale(Vector3(4.f, 0.5f, 1.f));
    Box(slab, Vector3(1.f), true);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3::zero, Vec3::forward, hit));
    EXPECT_NEAR(hit.distance, 4.f, 1e-3f);
    Bounds b = slab->GetComponent<Collider>()->GetBounds();
    EXPECT_NEAR(b.Size().x, 4.f, 1e-5f);
    EXPECT_NEAR(b.Size().y, 0.5f, 1e-5f);
    ASSERT_TRUE(Physics::Raycast(Vector3(1.9f, 0.f, 0.f), Vec3::down, hit));
    EXPECT_EQ(NameOf(hit.collider), "slab");
    EXPECT_NEAR(hit.distance, 2.75f, 1e-4f);
}

}  // namespace
}  // namespace engine
