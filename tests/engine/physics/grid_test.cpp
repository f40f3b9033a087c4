// The static trigger grid as the game uses it: exact tests for every kind of moving collider,
// the same events whatever the cell size, large zones, triggers that change, and triggers that
// move between the grid and a body.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <string>

#include "engine/core/game_object.h"
#include "engine/physics/shape_tests.h"
#include "tests/engine/physics/physics_test_support.h"

namespace engine {
namespace {

using testing::ContactLog;
using ::testing::IsEmpty;
using testing::PhysicsTest;

struct MoverCase {
    const char* name;
    std::function<void(GameObject*)> addCollider;
    // The test places the mover by this number, so it has to match the collider exactly.
    float reach;  // how far the collider reaches along +x from its object's centre
};

class GridMovers : public PhysicsTest, public ::testing::WithParamInterface<MoverCase> {};

// Each shape reaches 0.5 along x. For the capsule that is the radius: its length of 3 lies along
// another axis, or the reach would be 1.5.
const MoverCase kMovers[] = {
    {"Sphere", [](GameObject* go) { go->AddComponent<SphereCollider>(0.5f)->SetIsTrigger(true); }, 0.5f},
    {"Box", [](GameObject* go) { go->AddComponent<BoxCollider>(Vector3(1.f))->SetIsTrigger(true); }, 0.5f},
    {"SolidBox", [](GameObject* go) { go->AddComponent<BoxCollider>(Vector3(1.f)); }, 0.5f},
    {"Capsule", [](GameObject* go) { go->AddComponent<CapsuleCollider>(0.5f, 3.f, 2)->SetIsTrigger(true); },
     0.5f},
    {"Hull",
     [](GameObject* go) {
         // Six points, 0.5 from the centre on each axis, so a corner and not a face meets the
         // block.
         std::vector<Vector3> diamond{{0.5f, 0.f, 0.f},  {-0.5f, 0.f, 0.f}, {0.f, 0.5f, 0.f},
                                      {0.f, -0.5f, 0.f}, {0.f, 0.f, 0.5f},  {0.f, 0.f, -0.5f}};
         go->AddComponent<MeshCollider>(diamond)->SetIsTrigger(true);
     },
     0.5f},
};

INSTANTIATE_TEST_SUITE_P(Kinds, GridMovers, ::testing::ValuesIn(kMovers),
                         [](const auto& info) { return std::string(info.param.name); });

// A block turned 45 degrees about z shows the mover a corner; the bounds of both meet well before
// the shapes do. The corner is at x = 2 - sqrt(0.5).
TEST_P(GridMovers, EnterOnlyWhenTheShapesTouchNotTheirBounds) {
    GameObject* block = Grass("block", Vector3(2.f, 0.f, 0.f));
    block->transform().SetRotation(Quat::Euler(0.f, 0.f, 45.f));
    GameObject* mover = Object("mover", Vec3::zero);
    Probe(mover);
    Body(mover, true);
    GetParam().addCollider(mover);
    float corner = 2.f - std::sqrt(0.5f);
    auto* rb = mover->GetComponent<Rigidbody>();

    // The corner is at about 1.293. With a reach of 0.5 the mover first stands at 0.773, a gap of
    // 0.02, and then at 0.813, an overlap of 0.02. The margin is small so that a loose test would
    // show.
    rb->MovePosition(Vector3(corner - GetParam().reach - 0.02f, 0.f, 0.f));
    Step();
    EXPECT_THAT(contacts.lines, IsEmpty());
    // Without this the silence could also mean that the grid never looked near the block.
    // Candidates found but not reported show that the exact shape test rejected them.
    EXPECT_GT(World().LastStepStats().gridCandidates, 0) << "the cells were looked at";
    rb->MovePosition(Vector3(corner - GetParam().reach + 0.02f, 0.f, 0.f));
    Step();
    EXPECT_EQ(contacts.Count("block.TriggerEnter(mover)"), 1);
    EXPECT_EQ(World().LastStepStats().gridPairs, 1);
}

// The set of blocks a mover touched on a winding path over a random field, for one cell size.
std::set<std::string> Mow(float cellSize, bool bruteForce) {
    Runtime runtime;
    ContactLog log;
    Physics::World()->SetStaticTriggerCellSize(cellSize);
    // A fixed seed gives every call the same field, which is what makes the sets from different
    // cell sizes comparable.
    std::mt19937 random(17);
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    std::vector<GameObject*> blocks;
    for (int x = 0; x < 25; ++x)
        for (int z = 0; z < 25; ++z) {
            GameObject* go = GameObject::Create(testing::Named("b", x, z));
            go->transform().SetPosition(Vector3(x * 0.8f, 0.f, z * 0.8f));
            go->transform().SetRotation(Quat::Euler(0.f, unit(random) * 90.f, 0.f));
            go->AddComponent<testing::ContactProbe>(log);
            go->AddComponent<BoxCollider>(
                  Vector3(0.2f + 0.5f * unit(random), 0.5f, 0.2f + 0.5f * unit(random)))
                ->SetIsTrigger(true);
            blocks.push_back(go);
        }
    GameObject* mower = GameObject::Create("mower");
    auto* rb = mower->AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    mower->AddComponent<BoxCollider>(Vector3(0.6f, 0.2f, 0.3f))->SetIsTrigger(true);
    std::set<std::string> touched;
    // The path swings 8 either way around 10, so the mower's centre stays between 2 and 18 on both
    // axes, within the field's 0 to 19.2.
    for (int i = 0; i < 300; ++i) {
        float t = i * 0.02f;
        Vector3 p(10.f + 8.f * std::sin(t * 1.3f), 0.f, 10.f + 8.f * std::cos(t * 0.7f));
        Quaternion q = Quat::Euler(0.f, i * 3.f, 0.f);
        rb->MovePosition(p);
        rb->MoveRotation(q);
        runtime.Step(0.02f);
        if (!bruteForce) continue;
        // Built from the requested pose and from half of the collider's size, 0.6 x 0.2 x 0.3.
        // These numbers must follow the BoxCollider above, or the reference would describe a
        // different mower.
        auto mowerShape = physics_detail::MakeBox(p, q, Vector3(0.3f, 0.1f, 0.15f));
        for (GameObject* b : blocks) {
            auto* box = b->GetComponent<BoxCollider>();
            auto shape = physics_detail::MakeBox(b->transform().Position(), b->transform().Rotation(),
                                                 box->Size() * 0.5f);
            if (physics_detail::Overlap(mowerShape, shape)) touched.insert(b->GetName());
        }
    }
    if (bruteForce) return touched;
    // The mower has no probe, so each line starts with a block's name. Everything before the first
    // dot is that name, and the set removes repeats.
    for (const std::string& line : log.lines) touched.insert(line.substr(0, line.find('.')));
    return touched;
}

TEST(GridCellSizes, EveryCellSizeFindsWhatTestingEveryBlockFinds) {
    Debug::SetEchoToStderr(false);
    std::set<std::string> expected = Mow(0.f, true);
    // Guards against a path that touches hardly anything, where equal sets would prove little.
    ASSERT_GT(expected.size(), 40u);
    // Ranges from cells smaller than any block, whose sides are at least 0.2, to one larger than
    // the whole field. A block spread over many cells and a cell holding many blocks must give the
    // same answer.
    for (float cell : {0.f, 0.1f, 0.5f, 2.f, 30.f})
        EXPECT_EQ(Mow(cell, false), expected) << "cell size " << cell;
    Debug::SetEchoToStderr(true);
}

TEST_F(PhysicsTest, AutomaticCellSizeFollowsTheTriggersTypicalSize) {
    for (int i = 0; i < 300; ++i)
        Grass(testing::Named("g", i), Vector3(float(i % 20), 0.f, float(i / 20)), Vector3(0.5f));
    // At z = 0.5 the ray passes between the rows, whose blocks reach only 0.25 from their centres.
    // The miss is intended; the query is made to have the triggers placed.
    EXPECT_FALSE(Physics::Raycast(Vector3(0.f, 5.f, 0.5f), Vec3::down));  // places them
    float cell = World().StaticTriggerCellSize();
    EXPECT_GE(cell, 0.5f);
    EXPECT_LE(cell, 2.f);
    World().SetStaticTriggerCellSize(3.f);
    EXPECT_FLOAT_EQ(World().StaticTriggerCellSize(), 3.f);
    // Changing the cell size must not lose triggers: this ray goes through the block at the
    // origin.
    EXPECT_TRUE(Physics::Raycast(Vector3(0.f, 5.f, 0.f), Vec3::down));
}

TEST_F(PhysicsTest, LargeZonesAmongSmallBlocksAreFound) {
    for (int i = 0; i < 50; ++i) Grass(testing::Named("g", i), Vector3(float(i), 0.f, 0.f), Vector3(0.5f));
    // Covers x from -150 to 150 and z from 50 to 350, so it contains the mover and the first ray
    // but none of the small blocks at z = 0.
    GameObject* zone = Grass("zone", Vector3(0.f, 0.f, 200.f), Vector3(300.f, 2.f, 300.f));
    (void)zone;
    Mover("mover", Vector3(100.f, 0.f, 100.f));
    Step();
    EXPECT_EQ(contacts.Count("zone.TriggerEnter(mover)"), 1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(-100.f, 10.f, 200.f), Vec3::down, hit));
    EXPECT_EQ(hit.collider->gameObject().GetName(), "zone");
    // The sphere touches only the block at x = 10: its neighbours' nearest sides are 0.75 away,
    // and the zone starts at z = 50.
    EXPECT_THAT(Physics::OverlapSphere(Vector3(10.f, 0.f, 0.f), 0.3f).size(), 1u);
}

TEST_F(PhysicsTest, ChangingATriggersShapeReplacesItInTheGrid) {
    GameObject* block = Grass("block", Vector3(2.f, 0.f, 0.f));
    Mover("mover", Vec3::zero);
    Step();
    EXPECT_THAT(contacts.lines, IsEmpty());
    // The block's near side moves from 1.5 to 2 - 2 = 0, into the mover at the origin.
    block->GetComponent<BoxCollider>()->SetSize(Vector3(4.f, 1.f, 1.f));
    Step();
    EXPECT_EQ(contacts.Count("block.TriggerEnter(mover)"), 1);
    block->GetComponent<BoxCollider>()->SetIsTrigger(false);
    Step();
    EXPECT_EQ(World().StaticTriggerCount(), 0) << "a solid static box lives in Bullet";
    // A stay and not a new enter: the pair survives although the block's collider has changed
    // places.
    EXPECT_EQ(contacts.Count("block.TriggerStay(mover)"), 1) << "still a trigger pair: the mover is one";
}

TEST_F(PhysicsTest, TriggersMoveBetweenTheGridAndABodyAsRigidbodiesComeAndGo) {
    GameObject* cart = Object("cart");
    GameObject* flag = Grass("flag", Vector3(0.f, 1.f, 0.f));
    flag->transform().SetParent(&cart->transform());
    // Lies at the same spot as the flag, so whether the two report depends only on whether one of
    // them belongs to a body.
    Grass("ground", Vector3(0.f, 1.f, 0.f));
    Step();
    EXPECT_EQ(World().StaticTriggerCount(), 2);
    EXPECT_THAT(contacts.lines, IsEmpty()) << "two static triggers";
    // The body is added to the parent, yet the flag's collider must follow it out of the grid. The
    // count drops to 1 and the overlap with the ground starts to report.
    Rigidbody* rb = Body(cart, true);
    Step();
    EXPECT_EQ(World().StaticTriggerCount(), 1);
    EXPECT_EQ(flag->GetComponent<Collider>()->AttachedRigidbody(), rb);
    EXPECT_EQ(contacts.Count("ground.TriggerEnter(flag)"), 1);
    // Disabling the component is enough to hand the flag back to the grid; the Rigidbody need not
    // be removed.
    rb->SetEnabled(false);
    Step();
    EXPECT_EQ(World().StaticTriggerCount(), 2);
    EXPECT_EQ(flag->GetComponent<Collider>()->AttachedRigidbody(), nullptr);
    EXPECT_EQ(contacts.Count("ground.TriggerExit(flag)"), 1) << "the pair became static: it ends";
}

TEST_F(PhysicsTest, ManyTriggersDisabledAndEnabledAgainStayConsistent) {
    std::vector<GameObject*> field;
    for (int i = 0; i < 400; ++i)
        field.push_back(Grass(testing::Named("g", i), Vector3(float(i % 20), 0.f, float(i / 20))));
    Step();
    for (int round = 0; round < 3; ++round) {
        // Round r toggles the blocks r, r + 3, r + 6 and so on, so after three rounds each block
        // has left and returned once.
        for (size_t i = round; i < field.size(); i += 3) field[i]->SetActive(false);
        // A step between the two loops makes the world act on the removal before the blocks come
        // back.
        Step();
        for (size_t i = round; i < field.size(); i += 3) field[i]->SetActive(true);
        Step();
    }
    EXPECT_EQ(World().StaticTriggerCount(), 400);
    // Samples every 37th block, which spreads the checks over different rows and columns.
    for (int i = 0; i < 400; i += 37) {
        RaycastHit hit;
        Vector3 above(float(i % 20), 5.f, float(i / 20));
        ASSERT_TRUE(Physics::Raycast(above, Vec3::down, hit)) << i;
        // The name matters, not just the hit: an entry that came back pointing to the wrong
        // trigger would still stop the ray.
        EXPECT_EQ(hit.collider->gameObject().GetName(), testing::Named("g", i));
    }
}

}  // namespace
}  // namespace engine
