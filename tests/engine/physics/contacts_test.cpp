// Contact semantics: who gets trigger and collision callbacks, enter/stay/exit over many steps,
// the pairs that never report, dropping pairs without an exit, the layer matrix, resting
// contacts, and handlers that destroy what they touch.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "engine/core/game_object.h"
#include "tests/engine/physics/physics_test_support.h"

namespace engine {
namespace {

using testing::ContactProbe;
using ::testing::IsEmpty;
using testing::PhysicsTest;
using ::testing::UnorderedElementsAre;

// Adds a mower and a way to drive it to the shared physics fixture. Tests read the contact log as
// text of the form "receiver.Event(other)", so "mower.TriggerEnter(target)" means that the mower's
// probe was told about the target.
class ContactsTest : public PhysicsTest {
public:
    // The mower: a kinematic root with a probe, and a child trigger blade with a probe.
    GameObject* MowerWithBlade(const Vector3& position, const Vector3& bladeSize = Vector3(0.5f)) {
        GameObject* mower = Object("mower", position);
        Probe(mower);
        Body(mower, true);
        // The blade gets no body of its own, so its collider belongs to the mower's. That is why
        // the mower's probe also hears what the blade touches.
        GameObject* blade = Object("blade", Vec3::zero, &mower->transform());
        Probe(blade);
        Box(blade, bladeSize, true);
        return mower;
    }
    // Needs an object with a Rigidbody. The tests call Step after each move and look for contacts
    // only then.
    void MoveTo(GameObject* go, const Vector3& p) { go->GetComponent<Rigidbody>()->MovePosition(p); }
};

// What the blade can touch, each held somewhere else: the grid, Bullet, another body.
struct TargetCase {
    const char* name;
    // Called on an object that already carries a probe, and may add a body as well as the
    // collider.
    std::function<void(ContactsTest&, GameObject*)> addCollider;
};

class TriggerTargets : public ContactsTest, public ::testing::WithParamInterface<TargetCase> {};

// Two of the targets are solid. They still give trigger callbacks because the blade is a trigger,
// and one trigger in a pair is enough.
const TargetCase kTargets[] = {
    {"GridBox", [](ContactsTest& t, GameObject* go) { t.Box(go, Vector3(1.f), true); }},
    {"GridSphere", [](ContactsTest& t, GameObject* go) { t.Sphere(go, 0.5f, true); }},
    {"StaticSolidBox", [](ContactsTest& t, GameObject* go) { t.Box(go, Vector3(1.f), false); }},
    {"StaticTriggerCapsule",
     [](ContactsTest&, GameObject* go) { go->AddComponent<CapsuleCollider>(0.4f, 2.f)->SetIsTrigger(true); }},
    {"KinematicTrigger",
     [](ContactsTest& t, GameObject* go) {
         t.Body(go, true);
         t.Box(go, Vector3(1.f), true);
     }},
    {"DynamicSolid",
     [](ContactsTest& t, GameObject* go) {
         // Without gravity the target stays at the origin for all the steps the mower needs to
         // pass it.
         t.Body(go, false)->SetUseGravity(false);
         t.Box(go, Vector3(1.f), false);
     }},
};

// The lambda turns each case's name into the test's suffix. GoogleTest requires these to be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Placements, TriggerTargets, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(TriggerTargets, CallbacksReachBothSidesAndTheBladesBody) {
    GameObject* target = Object("target");
    Probe(target);
    GetParam().addCollider(*this, target);
    MowerWithBlade(Vec3::zero);

    Step();
    // The match is exact: three lines, no stay in the first step and no
    // "target.TriggerEnter(mower)". The target is told about the collider that touched it, not
    // about the body that owns it.
    EXPECT_THAT(contacts.lines,
                UnorderedElementsAre("target.TriggerEnter(blade)", "blade.TriggerEnter(target)",
                                     "mower.TriggerEnter(target)"));
}

TEST_P(TriggerTargets, EnterOnceStayWhileTouchingExitOnce) {
    GameObject* target = Object("target");
    Probe(target);
    GetParam().addCollider(*this, target);
    GameObject* mower = MowerWithBlade(Vector3(-3.f, 0.f, 0.f));

    int touching = 0;
    // The mower goes from x = -2.9 to x = 3 in steps of 0.1, so it starts and ends clear of the
    // target and both the enter and the exit fall inside the loop.
    for (int i = 1; i <= 60; ++i) {
        MoveTo(mower, Vector3(-3.f + 0.1f * i, 0.f, 0.f));
        Step();
        // The blade (half 0.25) and the target (half about 0.5) touch within |x| < 0.7 or so.
        touching += !contacts.With("target.Trigger").empty() && contacts.With("target.TriggerExit").empty();
    }
    EXPECT_EQ(contacts.Count("target.TriggerEnter(blade)"), 1);
    EXPECT_EQ(contacts.Count("target.TriggerExit(blade)"), 1);
    EXPECT_EQ(contacts.Count("blade.TriggerEnter(target)"), 1);
    EXPECT_EQ(contacts.Count("blade.TriggerExit(target)"), 1);
    EXPECT_EQ(contacts.Count("mower.TriggerEnter(target)"), 1);
    EXPECT_EQ(contacts.Count("mower.TriggerExit(target)"), 1);
    int stays = contacts.Count("target.TriggerStay(blade)");
    // The narrowest target is the capsule of radius 0.4, which the blade touches within 0.4 + 0.25
    // = 0.65. That covers the 13 positions from -0.6 to 0.6, one enter and about 12 stays, so 9
    // leaves room for differences at the edges.
    EXPECT_GE(stays, 9);
    EXPECT_EQ(contacts.Count("blade.TriggerStay(target)"), stays);
    // Enter first, then only stays, exit last.
    auto seen = contacts.With("target.");
    // Must stop the test here when it fails, since front() and back() on an empty vector are
    // undefined.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), "target.TriggerEnter(blade)");
    EXPECT_EQ(seen.back(), "target.TriggerExit(blade)");
}

struct SilentCase {
    // Becomes part of the test's name, so it has to be a plain identifier.
    const char* name;
    std::function<void(ContactsTest&)> build;
};

class SilentPairs : public ContactsTest, public ::testing::WithParamInterface<SilentCase> {};

// Each scene puts overlapping colliders at the origin, so distance is not what keeps the log
// empty. What is lacking is a body on either side, a dynamic body between two solids, or a second
// body.
const SilentCase kSilent[] = {
    {"GridTriggerOnStaticSolid",
     [](ContactsTest& t) {
         t.Grass("a", Vec3::zero);
         t.Box(t.Object("b"), Vector3(2.f));
         t.Probe(t.Object("b"));
     }},
    {"StaticTriggersOfEveryKind",
     [](ContactsTest& t) {
         // Three kinds of collider, two triggers and one solid, overlap without any Rigidbody. A
         // trigger alone does not make a pair report.
         GameObject* a = t.Object("a");
         t.Probe(a);
         a->AddComponent<CapsuleCollider>(0.5f, 2.f)->SetIsTrigger(true);
         GameObject* b = t.Object("b");
         t.Probe(b);
         t.Sphere(b, 0.5f, true);
         GameObject* c = t.Object("c");
         t.Probe(c);
         t.Box(c, Vector3(1.f));
     }},
    {"KinematicSolidOnStaticSolid",
     [](ContactsTest& t) {
         GameObject* a = t.Object("a");
         t.Probe(a);
         // Both colliders are solid, so this would be a collision pair, and a kinematic body
         // against static geometry does not count as one. Make either collider a trigger and the
         // pair would report, as the StaticSolidBox target shows.
         t.Body(a, true);
         t.Box(a, Vector3(1.f));
         GameObject* b = t.Object("b");
         t.Probe(b);
         t.Box(b, Vector3(1.f));
     }},
    {"TwoKinematicSolids",
     [](ContactsTest& t) {
         for (const char* name : {"a", "b"}) {
             GameObject* go = t.Object(name);
             t.Probe(go);
             // Two bodies are present but neither is dynamic, so the solids pass through each
             // other unreported.
             t.Body(go, true);
             t.Box(go, Vector3(1.f));
         }
     }},
    {"PartsOfOneBody",
     [](ContactsTest& t) {
         GameObject* a = t.Object("a");
         t.Probe(a);
         t.Body(a, false)->SetUseGravity(false);
         t.Box(a, Vector3(1.f));
         // As a child without its own Rigidbody, b becomes part of a's body. Its trigger overlaps
         // a's box completely, yet colliders of the same body are not tested against each other.
         GameObject* b = t.Object("b", Vec3::zero, &a->transform());
         t.Probe(b);
         t.Box(b, Vector3(1.f), true);
     }},
};

INSTANTIATE_TEST_SUITE_P(Rules, SilentPairs, ::testing::ValuesIn(kSilent),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(SilentPairs, ReportNothing) {
    GetParam().build(*this);
    // Several steps, so that a pair which stays quiet at first and reports a stay later is caught
    // too.
    Step(5);
    EXPECT_THAT(contacts.lines, IsEmpty());
}

// One way to end a touching pair without moving anything apart. Both functions get both objects
// and use the one they need.
struct DropCase {
    const char* name;
    std::function<void(GameObject* grass, GameObject* mover)> drop;
    std::function<void(GameObject* grass, GameObject* mover)> restore;  // null when it cannot come back
};

class DroppedPairs : public ContactsTest, public ::testing::WithParamInterface<DropCase> {};

// The actions hit either side of the pair, and the collider alone or its whole object. The
// positions never change, so the overlap would still be there if both sides were active.
const DropCase kDrops[] = {
    {"DisableTrigger", [](GameObject* g, GameObject*) { g->GetComponent<Collider>()->SetEnabled(false); },
     [](GameObject* g, GameObject*) { g->GetComponent<Collider>()->SetEnabled(true); }},
    {"DeactivateTriggerObject", [](GameObject* g, GameObject*) { g->SetActive(false); },
     [](GameObject* g, GameObject*) { g->SetActive(true); }},
    {"DisableMoverCollider",
     [](GameObject*, GameObject* m) { m->GetComponent<Collider>()->SetEnabled(false); },
     [](GameObject*, GameObject* m) { m->GetComponent<Collider>()->SetEnabled(true); }},
    {"DeactivateMover", [](GameObject*, GameObject* m) { m->SetActive(false); },
     [](GameObject*, GameObject* m) { m->SetActive(true); }},
    {"DestroyTriggerObject", [](GameObject* g, GameObject*) { Destroy(g); }, nullptr},
    {"DestroyTriggerColliderNow",
     [](GameObject* g, GameObject*) { DestroyImmediate(g->GetComponent<Collider>()); }, nullptr},
    {"DestroyMoverNow", [](GameObject*, GameObject* m) { DestroyImmediate(m); }, nullptr},
};

// Runs the same test body once for each action, restorable or not.
INSTANTIATE_TEST_SUITE_P(Actions, DroppedPairs, ::testing::ValuesIn(kDrops),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(DroppedPairs, SendNoExitAndEnterAgainWhenBack) {
    GameObject* grass = Grass("grass", Vec3::zero);
    GameObject* mover = Mover("mover", Vec3::zero);
    Step(2);
    // Of the two steps, the first gives the enter and the second the stay. Asserting both proves
    // that the pair is established before it is dropped; otherwise the missing exit would mean
    // nothing.
    ASSERT_EQ(contacts.Count("grass.TriggerEnter(mover)"), 1);
    ASSERT_EQ(contacts.Count("grass.TriggerStay(mover)"), 1);

    GetParam().drop(grass, mover);
    Step(3);
    EXPECT_THAT(contacts.With("Exit"), IsEmpty());
    // Leaves before `restore` is called: an empty std::function throws when invoked, and in these
    // cases one of the pointers may already refer to a destroyed object.
    if (!GetParam().restore) return;

    // Removes the first enter from the log, so the exact match below sees only what follows the
    // return.
    contacts.Clear();
    GetParam().restore(grass, mover);
    EXPECT_THAT(contacts.lines, IsEmpty()) << "nothing before the next step";
    Step();
    // An enter and not a stay: dropping the pair also made the world forget that the two had been
    // touching.
    EXPECT_THAT(contacts.lines,
                UnorderedElementsAre("grass.TriggerEnter(mover)", "mover.TriggerEnter(grass)"));
}

TEST_F(ContactsTest, GameCodeMovingAKinematicBodysTransformIsSeenAtTheNextStep) {
    // The zone is a capsule and the grass a box, so the two targets are found by different means:
    // Bullet for the one, the grid for the other. A moved transform has to reach both.
    GameObject* zone = Object("zone", Vector3(5.f, 0.f, 0.f));
    Probe(zone);
    zone->AddComponent<CapsuleCollider>(0.5f, 2.f)->SetIsTrigger(true);
    Grass("grass", Vector3(-5.f, 0.f, 0.f));
    GameObject* mover = Mover("mover", Vec3::zero);
    Step();
    // Sets the transform directly instead of calling MovePosition, so the physics side has to
    // notice the change by itself.
    mover->transform().SetPosition(Vector3(5.f, 0.f, 0.f));
    Step();
    EXPECT_EQ(contacts.Count("zone.TriggerEnter(mover)"), 1);
    // One jump of 10 units ends the zone pair and starts the grass pair, and a single step must
    // report both.
    mover->transform().SetPosition(Vector3(-5.f, 0.f, 0.f));
    Step();
    EXPECT_EQ(contacts.Count("zone.TriggerExit(mover)"), 1);
    EXPECT_EQ(contacts.Count("grass.TriggerEnter(mover)"), 1);
}

TEST_F(ContactsTest, CollidersCreatedInsideAVolumeEnterAtTheNextStep) {
    Mover("mover", Vec3::zero);
    // These steps let the mover come to a standstill first. The new colliders then have to be
    // found although the mover itself does not move.
    Step(3);
    Grass("grass", Vector3(0.2f, 0.f, 0.f));
    GameObject* zone = Object("zone");
    Probe(zone);
    zone->AddComponent<CapsuleCollider>(0.5f, 2.f)->SetIsTrigger(true);
    // Creating colliders sends nothing by itself; callbacks wait for a step.
    EXPECT_THAT(contacts.lines, IsEmpty());
    Step();
    // The grass and the zone overlap each other as well, but both are static, so no line may name
    // the two together.
    EXPECT_THAT(contacts.lines, UnorderedElementsAre("grass.TriggerEnter(mover)", "mover.TriggerEnter(grass)",
                                                     "zone.TriggerEnter(mover)", "mover.TriggerEnter(zone)"));
}

TEST_F(ContactsTest, MowerDrivingAcrossAFieldEntersAndLeavesEachBlockOnce) {
    // Blocks are 0.9 wide and 1 apart. The blade is 0.4 wide and touches a block within 0.65 of
    // its centre, so it leaves one block only after entering the next.
    constexpr int kBlocks = 20;
    for (int i = 0; i < kBlocks; ++i)
        Grass(testing::Named("grass", i), Vector3(float(i), 0.f, 0.f), Vector3(0.9f));
    // Body and pickup ride above the grass (tops at 0.45); only the blade reaches into it.
    GameObject* mower = MowerWithBlade(Vector3(-2.f, 0.f, 0.f), Vector3(0.4f, 0.2f, 0.4f));
    // Neither the hull nor the pickup has a probe. Contact with the grass would show up only as an
    // argument in lines written by other probes, which is what the checks for "(hull)" and
    // "(pickup)" look for.
    GameObject* hull = Object("hull", Vector3(0.f, 1.f, 0.f), &mower->transform());
    Box(hull, Vector3(1.f, 0.5f, 1.f));
    GameObject* pickup = Object("pickup", Vector3(0.f, 1.f, 0.f), &mower->transform());
    Sphere(pickup, 0.3f, true);
    EXPECT_EQ(World().StaticTriggerCount(), 0) << "placed lazily, at the first step or query";

    // Ends at x = -2 + 24 = 22, well past the last block at 19, so even that one gets its exit.
    for (int i = 1; i <= 240; ++i) {
        MoveTo(mower, Vector3(-2.f + 0.1f * i, 0.f, 0.f));
        Step();
    }
    EXPECT_EQ(World().StaticTriggerCount(), kBlocks);
    EXPECT_EQ(World().BulletObjectCount(), 3) << "the mower's body and its two triggers; no grass";
    size_t previous = 0;
    for (int i = 0; i < kBlocks; ++i) {
        std::string g = testing::Named("grass", i);
        EXPECT_EQ(contacts.Count(g + ".TriggerEnter(blade)"), 1) << g;
        EXPECT_EQ(contacts.Count(g + ".TriggerExit(blade)"), 1) << g;
        EXPECT_EQ(contacts.Count("blade.TriggerEnter(" + g + ")"), 1) << g;
        EXPECT_EQ(contacts.Count("mower.TriggerEnter(" + g + ")"), 1) << g;
        // Finds where this block's enter stands in the log. Each index must not be below the
        // previous one, which proves that the enters came in driving order.
        auto at = std::find(contacts.lines.begin(), contacts.lines.end(), g + ".TriggerEnter(blade)");
        size_t index = static_cast<size_t>(at - contacts.lines.begin());
        EXPECT_GE(index, previous) << g << " entered before the block behind it";
        previous = index;
    }
    EXPECT_THAT(contacts.With("(hull)"), IsEmpty());
    EXPECT_THAT(contacts.With("(pickup)"), IsEmpty());
    EXPECT_GT(World().LastStepStats().movingColliders, 0);
}

struct LayerCase {
    const char* name;
    std::function<void(ContactsTest&)> build;  // objects on layers 8 and 9 that would report
};

class LayerMatrix : public ContactsTest, public ::testing::WithParamInterface<LayerCase> {};

// In each scene the objects touch from the first step and would report if layers 8 and 9 were
// allowed to meet. An empty log can therefore only come from the matrix.
const LayerCase kLayerCases[] = {
    {"GridTrigger",
     [](ContactsTest& t) {
         t.Grass("a", Vec3::zero)->SetLayer(8);
         t.Mover("b", Vec3::zero)->SetLayer(9);
     }},
    {"BulletTrigger",
     [](ContactsTest& t) {
         GameObject* a = t.Object("a");
         a->SetLayer(8);
         t.Probe(a);
         a->AddComponent<CapsuleCollider>(0.5f, 2.f)->SetIsTrigger(true);
         t.Mover("b", Vec3::zero)->SetLayer(9);
     }},
    {"Collision",
     [](ContactsTest& t) {
         GameObject* a = t.Object("a", Vector3(0.f, -0.5f, 0.f));
         a->SetLayer(8);
         t.Probe(a);
         t.Box(a, Vector3(10.f, 1.f, 10.f));
         // The ground's top is at y = 0 and the box's underside at 0.45 - 0.5 = -0.05, so the two
         // touch at once without a fall first.
         GameObject* b = t.Object("b", Vector3(0.f, 0.45f, 0.f));
         b->SetLayer(9);
         t.Probe(b);
         t.Body(b, false);
         t.Box(b, Vector3(1.f));
     }},
};

INSTANTIATE_TEST_SUITE_P(Kinds, LayerMatrix, ::testing::ValuesIn(kLayerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(LayerMatrix, IgnoredLayersNeverMeetUntilAllowedAgain) {
    Physics::IgnoreLayerCollision(8, 9);
    // Asked in the opposite order from the call above: the setting is symmetric. The next check
    // shows that a layer's contacts with itself are left alone.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 8));
    GetParam().build(*this);
    Step(3);
    EXPECT_THAT(contacts.lines, IsEmpty());

    // Turned off again with the layers swapped, which must clear the same entry.
    Physics::IgnoreLayerCollision(9, 8, false);
    // The name is a const char*, so it is wrapped in a string to compare the text and not the
    // pointers.
    if (std::string(GetParam().name) == "Collision") {
        // The box fell into the ground meanwhile; put it back on top.
        GameObject::Find("b")->GetComponent<Rigidbody>()->SetPosition(Vector3(0.f, 0.45f, 0.f));
        // The speed gained while falling must go too, or the box would start the next step already
        // moving down.
        GameObject::Find("b")->GetComponent<Rigidbody>()->SetVelocity(Vec3::zero);
    }
    // One step is enough: the pairs overlap already, so they must enter as soon as the layers
    // allow it.
    Step();
    EXPECT_FALSE(contacts.With("a.").empty());
    EXPECT_FALSE(contacts.With("b.").empty());
}

TEST_F(ContactsTest, IgnoredLayersLetABodyFallThrough) {
    GameObject* ground = Object("ground", Vector3(0.f, -0.5f, 0.f));
    ground->SetLayer(8);
    Box(ground, Vector3(10.f, 1.f, 10.f));
    GameObject* box = Object("box", Vector3(0.f, 1.f, 0.f));
    box->SetLayer(9);
    Body(box, false);
    Box(box, Vector3(1.f));
    Physics::IgnoreLayerCollision(8, 9);
    Step(50);
    // The ground reaches from y = 0 down to -1. A box held by it would rest at 0.5, so a centre
    // below -1 has passed right through.
    EXPECT_LT(box->transform().Position().y, -1.f);
}

TEST_F(ContactsTest, IgnoreLayerCollisionRejectsLayersOutOfRange) {
    // Layer 32 is one past the last valid one. The call must log an error and change nothing, and
    // the query below must answer false for the same bad index.
    Physics::IgnoreLayerCollision(3, 32);
    EXPECT_TRUE(log.ContainsSubstring("between 0 and 31"));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 32));
}

TEST_F(ContactsTest, FallingBodyComesToRestWithOneCollisionEnter) {
    GameObject* ground = Object("ground", Vector3(0.f, -0.5f, 0.f));
    auto* groundProbe = Probe(ground);
    Box(ground, Vector3(10.f, 1.f, 10.f));
    GameObject* box = Object("box", Vector3(0.f, 2.f, 0.f));
    auto* boxProbe = Probe(box);
    Rigidbody* rb = Body(box, false);
    Box(box, Vector3(1.f));

    // Long enough for the fall and a long rest. The counts below then show that a resting contact
    // keeps sending stays and does not flicker between exit and enter.
    Step(200);
    EXPECT_EQ(contacts.Count("box.CollisionEnter(ground)"), 1);
    EXPECT_EQ(contacts.Count("ground.CollisionEnter(box)"), 1);
    EXPECT_THAT(contacts.With("Exit"), IsEmpty());
    EXPECT_GT(contacts.Count("box.CollisionStay(ground)"), 100);
    // Half the box's height above the ground's top at 0, with a small allowance for the solver's
    // penetration or gap.
    EXPECT_NEAR(box->transform().Position().y, 0.5f, 0.03f);
    EXPECT_LT(Magnitude(rb->Velocity()), 0.05f);

    // The probe keeps the last enter's data, so it can be examined long after the callback has
    // returned.
    const auto& hit = boxProbe->lastEnter;
    EXPECT_EQ(hit.collider, ground->GetComponent<Collider>());
    // The ground has no Rigidbody, so the box's side gets null here, while the ground's side gets
    // the box's body below.
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_EQ(hit.gameObject, ground);
    // The box falls 1.5, from 2 to 0.5. Under a gravity of 9.81 that gives about 5.4, and the sign
    // is positive because the velocity is the other object's relative to the receiver.
    EXPECT_GT(hit.relativeVelocity.y, 4.f) << "the ground comes at the box at about its impact speed";
    // Without this the loop below would pass on an empty list and check nothing.
    ASSERT_FALSE(hit.contacts.empty());
    for (const ContactPoint& c : hit.contacts) {
        EXPECT_GT(c.normal.y, 0.9f) << "from the ground toward the box";
        EXPECT_EQ(c.thisCollider, box->GetComponent<Collider>());
        EXPECT_NEAR(c.point.y, 0.f, 0.1f);
    }
    const auto& other = groundProbe->lastEnter;
    EXPECT_EQ(other.rigidbody, rb);
    ASSERT_FALSE(other.contacts.empty());
    // The same contact seen from the ground: the normal points toward the receiver, so it is
    // reversed.
    EXPECT_LT(other.contacts[0].normal.y, -0.9f);
}

TEST_F(ContactsTest, ChildColliderOfADynamicBodyReportsToItsObjectAndTheRoot) {
    GameObject* ground = Object("ground", Vector3(0.f, -0.5f, 0.f));
    Probe(ground);
    Box(ground, Vector3(10.f, 1.f, 10.f));
    GameObject* cart = Object("cart", Vector3(0.f, 1.f, 0.f));
    Probe(cart);
    Body(cart, false);
    GameObject* wheel = Object("wheel", Vector3(1.f, 0.f, 0.f), &cart->transform());
    Probe(wheel);
    Sphere(wheel, 0.5f);
    // This wheel has no probe, so only the cart and the ground can report its contact.
    GameObject* other = Object("other", Vector3(-1.f, 0.f, 0.f), &cart->transform());
    Sphere(other, 0.5f);

    Step(100);
    EXPECT_EQ(contacts.Count("wheel.CollisionEnter(ground)"), 1);
    // The root hears each of its colliders separately, so two wheels landing give two enters from
    // the same ground.
    EXPECT_EQ(contacts.Count("cart.CollisionEnter(ground)"), 2) << "once for each wheel";
    EXPECT_EQ(contacts.Count("ground.CollisionEnter(wheel)"), 1);
    EXPECT_EQ(contacts.Count("ground.CollisionEnter(other)"), 1);
    EXPECT_NEAR(wheel->transform().Position().y, 0.5f, 0.03f);
    EXPECT_NEAR(cart->transform().Position().y, 0.5f, 0.03f);
    // The body moves as one piece: the wheel must keep its local offset of 1 while the cart falls
    // and lands.
    EXPECT_NEAR(wheel->transform().Position().x - cart->transform().Position().x, 1.f, 1e-3f);
}

TEST_F(ContactsTest, KinematicBodyPushesADynamicOneAndBothHearOfIt) {
    GameObject* ground = Object("ground", Vector3(0.f, -0.5f, 0.f));
    Box(ground, Vector3(20.f, 1.f, 20.f));
    GameObject* crate = Object("crate", Vector3(0.f, 0.5f, 0.f));
    Probe(crate);
    Body(crate, false);
    Box(crate, Vector3(1.f));
    GameObject* pusher = Object("pusher", Vector3(-2.f, 0.5f, 0.f));
    Probe(pusher);
    Body(pusher, true);
    Box(pusher, Vector3(1.f));
    // Lets the crate settle on the ground before the pusher starts, so the later contact comes
    // from the push alone.
    Step(10);
    // The pusher travels from -2 to 0.5. Its front face starts at -1.5 and the crate's side is at
    // -0.5, so they meet after about 20 steps, and the remaining 30 push the crate along.
    for (int i = 1; i <= 50; ++i) {
        pusher->GetComponent<Rigidbody>()->MovePosition(Vector3(-2.f + 0.05f * i, 0.5f, 0.f));
        Step();
    }
    EXPECT_GT(crate->transform().Position().x, 0.3f);
    EXPECT_EQ(contacts.Count("crate.CollisionEnter(pusher)"), 1);
    EXPECT_EQ(contacts.Count("pusher.CollisionEnter(crate)"), 1);
}

// A way for a handler to remove the object it was just told about, while the world is still
// sending that step's callbacks.
struct DestroyCase {
    const char* name;
    std::function<void(GameObject& other)> act;
};

class DestroyDuringDispatch : public ContactsTest, public ::testing::WithParamInterface<DestroyCase> {};

const DestroyCase kDestroyCases[] = {
    {"Destroy", [](GameObject& g) { Destroy(&g); }},
    {"DestroyImmediate", [](GameObject& g) { DestroyImmediate(&g); }},
    {"Deactivate", [](GameObject& g) { g.SetActive(false); }},
};

INSTANTIATE_TEST_SUITE_P(Ways, DestroyDuringDispatch, ::testing::ValuesIn(kDestroyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(DestroyDuringDispatch, TheWalkGoesOnAndNoExitFollows) {
    // The blade reaches from -1 to 1 and so covers both nearby blocks at once. The first one
    // removed must not spoil the callback for the second.
    GameObject* mower = MowerWithBlade(Vec3::zero, Vector3(2.f, 0.5f, 0.5f));
    auto* bladeProbe = GameObject::Find("blade")->GetComponent<ContactProbe>();
    // Holds Ref handles and not raw pointers, because the objects may be destroyed while the list
    // still exists.
    std::vector<Ref<GameObject>> eaten;
    bladeProbe->onTriggerEnter = [&](Collider& other) {
        // Recorded before acting, since `other` may no longer exist once the object is destroyed
        // at once.
        eaten.emplace_back(&other.gameObject());
        GetParam().act(other.gameObject());
    };
    Grass("left", Vector3(-0.6f, 0.f, 0.f), Vector3(0.5f));
    Grass("right", Vector3(0.6f, 0.f, 0.f), Vector3(0.5f));
    Grass("later", Vector3(5.f, 0.f, 0.f), Vector3(0.5f));

    Step();
    EXPECT_EQ(contacts.Count("blade.TriggerEnter(left)"), 1);
    EXPECT_EQ(contacts.Count("blade.TriggerEnter(right)"), 1);
    EXPECT_EQ(eaten.size(), 2u);
    Step(2);
    EXPECT_THAT(contacts.With("Exit"), IsEmpty());
    // Both pairs were dropped during their own enter, so they must not live on as stays either.
    EXPECT_THAT(contacts.With("Stay"), IsEmpty());

    // The blade's front edge leads the mower by 1 and meets the last block's near side, 4.75, when
    // the mower is at about 3.75. This shows that dispatch still works after the earlier removals.
    for (int i = 1; i <= 50; ++i) {
        MoveTo(mower, Vector3(0.1f * i, 0.f, 0.f));
        Step();
    }
    EXPECT_EQ(contacts.Count("blade.TriggerEnter(later)"), 1);
    EXPECT_THAT(contacts.With("Exit"), IsEmpty());
}

TEST_F(ContactsTest, AReceiverThatDestroysItselfStopsItsOwnWalk) {
    Mover("mover", Vec3::zero);
    GameObject* grass = Grass("grass", Vec3::zero);
    auto* first = grass->GetComponent<ContactProbe>();
    Probe(grass);  // a second probe, after the one that destroys the object
    // Captures the pointer by value, and destroys the very object whose probes are being called.
    first->onTriggerEnter = [grass](Collider&) { DestroyImmediate(grass); };
    Step();
    // Two probes sit on the grass, and both would write this line. A count of 1 means the walk
    // over its components stopped after the first.
    EXPECT_EQ(contacts.Count("grass.TriggerEnter(mover)"), 1);
    // The other side of the pair is still told, although the grass may be gone by then.
    EXPECT_EQ(contacts.Count("mover.TriggerEnter(grass)"), 1);
    Step(2);
    EXPECT_THAT(contacts.With("Exit"), IsEmpty());
}

TEST_F(ContactsTest, AThrowingHandlerIsLoggedAndTheOthersStillRun) {
    Mover("mover", Vec3::zero);
    GameObject* grass = Grass("grass", Vec3::zero);
    // The exception must be caught for each handler: the step goes on and the mover gets its
    // callback.
    grass->GetComponent<ContactProbe>()->onTriggerEnter = [](Collider&) { throw std::runtime_error("boom"); };
    Step();
    EXPECT_TRUE(log.ContainsSubstring("OnTriggerEnter failed: boom"));
    EXPECT_EQ(contacts.Count("mover.TriggerEnter(grass)"), 1);
}

TEST_F(ContactsTest, DisabledComponentsStillHearContacts) {
    Mover("mover", Vec3::zero);
    GameObject* grass = Grass("grass", Vec3::zero);
    // Disables just the probe. The collider stays enabled, so the pair exists and the disabled
    // component is still called.
    grass->GetComponent<ContactProbe>()->SetEnabled(false);
    Step();
    EXPECT_EQ(contacts.Count("grass.TriggerEnter(mover)"), 1);
}

}  // namespace
}  // namespace engine
