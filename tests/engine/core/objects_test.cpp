// Game objects and components: when the life-cycle callbacks run, activation through the
// hierarchy, deferred destroy and the weak handles that outlive their objects.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/core/templates.h"
#include "tests/engine/core/core_test_support.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using testing::Host;
using ::testing::IsEmpty;
using testing::Probe;

class ObjectsTest : public testing::RuntimeTest {
protected:
    // The template registry is static and outlives a test. A template left behind would keep a
    // lambda whose references to the test's locals are dead.
    ~ObjectsTest() override { Templates::Clear(); }
};

// No frame has run when the first two lines are checked, so they come from AddComponent itself.
// Start waits for the frame and comes before that component's first FixedUpdate.
TEST_F(ObjectsTest, AddComponentAwakesAndEnablesAtOnceAndStartsOnTheNextFrame) {
    GameObject* go = GameObject::Create("player");
    go->AddComponent<Probe>(journal, "p");
    EXPECT_THAT(journal.lines, ElementsAre("p.Awake", "p.OnEnable"));

    journal.Clear();
    Step(0.02f);
    EXPECT_THAT(journal.lines, ElementsAre("p.Start", "p.FixedUpdate", "p.Update", "p.LateUpdate"));
}

// Looks, in its Awake, for a sibling and a child component that are added after it.
class Seeker : public Component {
public:
    void Awake() override {
        sawSibling = GetComponent<Host>() != nullptr;
        sawChild = gameObject().GetComponentInChildren<Probe>() != nullptr;
        awoken = true;
    }
    // The flag awoken tells "looked and found nothing" apart from "has not looked yet", since both
    // leave the other two false.
    bool awoken = false, sawSibling = false, sawChild = false;
};

// During Instantiate, waking is held back until the build function has returned. An Awake can then
// find siblings and children that were added after its own component.
TEST_F(ObjectsTest, InstantiatedTreeAwakesOnlyOnceEveryComponentExists) {
    Seeker* seeker = nullptr;
    // Starts as true so that the test also fails if the build function is never called.
    bool awokeDuringBuild = true;
    Templates::Register("tree", [&](GameObject& root) {
        seeker = root.AddComponent<Seeker>();
        // Copied while the build is still going on, since by the time Instantiate returns the
        // component has woken.
        awokeDuringBuild = seeker->awoken;
        root.AddComponent<Host>();
        GameObject* child = GameObject::Create("leaf");
        child->transform().SetParent(&root.transform(), false);
        child->AddComponent<Probe>(journal, "leaf");
        EXPECT_THAT(journal.lines, IsEmpty());
    });
    GameObject* root = Templates::Instantiate("tree");
    ASSERT_NE(root, nullptr);
    // The instantiated root takes the name of its template.
    EXPECT_EQ(root->GetName(), "tree");
    EXPECT_FALSE(awokeDuringBuild);
    EXPECT_TRUE(seeker->sawSibling);
    EXPECT_TRUE(seeker->sawChild);
    // Only the Probe on the leaf writes to the journal; Seeker and Host leave no lines.
    EXPECT_THAT(journal.lines, ElementsAre("leaf.Awake", "leaf.OnEnable"));

    // Outside a build a component wakes in AddComponent, before anything added after it.
    GameObject* plain = GameObject::Create("plain");
    auto* early = plain->AddComponent<Seeker>();
    plain->AddComponent<Host>();
    EXPECT_TRUE(early->awoken);
    EXPECT_FALSE(early->sawSibling);
}

// Neither adding the component nor running frames wakes it. SetActive does so at once, and Start
// still waits for the next frame.
TEST_F(ObjectsTest, InactiveObjectDefersAwakeUntilActivated) {
    GameObject* go = GameObject::Create("hidden");
    go->SetActive(false);
    go->AddComponent<Probe>(journal, "p");
    Steps(3);
    EXPECT_THAT(journal.lines, IsEmpty());

    go->SetActive(true);
    EXPECT_THAT(journal.lines, ElementsAre("p.Awake", "p.OnEnable"));
    // The counts at the end of the test run from here, so one Start and no Awake cover both the
    // first activation and the later toggle.
    journal.Clear();
    Step();
    EXPECT_EQ(journal.lines.front(), "p.Start");

    // A second activation enables again but never wakes or starts twice.
    go->SetActive(false);
    go->SetActive(true);
    Step();
    EXPECT_EQ(journal.Count("p.Awake"), 0);
    EXPECT_EQ(journal.Count("p.Start"), 1);
    EXPECT_EQ(journal.Count("p.OnDisable"), 1);
    EXPECT_EQ(journal.Count("p.OnEnable"), 1);
}

// SetActive goes through the object's components and children while one of their callbacks frees
// them all. It must notice this after each callback and stop touching the object.
TEST_F(ObjectsTest, CallbackThatDestroysItsObjectAtOnceDuringSetActive) {
    // A duplicate that removes itself straight away in Awake, or as it is switched off.
    GameObject* waking = GameObject::Create("waking");
    waking->SetActive(false);
    waking->AddComponent<Probe>(journal, "w")->onAwake = [](Probe& self) {
        DestroyImmediate(&self.gameObject());
    };
    // Comes after the component that destroys the object, so its Awake must never run. The child
    // adds a subtree that SetActive would otherwise go on to.
    waking->AddComponent<Probe>(journal, "w2");
    GameObject* child = GameObject::Create("child");
    child->transform().SetParent(&waking->transform());
    // The raw pointer dangles once SetActive returns, so the outcome can be checked only through a
    // weak reference taken beforehand.
    Ref<GameObject> ref(waking);
    waking->SetActive(true);
    EXPECT_FALSE(ref);
    EXPECT_EQ(journal.Count("w2.Awake"), 0);

    GameObject* leaving = GameObject::Create("leaving");
    leaving->AddComponent<Probe>(journal, "l")->onDisable = [](Probe& self) {
        DestroyImmediate(&self.gameObject());
    };
    leaving->AddComponent<Probe>(journal, "l2");
    Ref<GameObject> leavingRef(leaving);
    leaving->SetActive(false);
    EXPECT_FALSE(leavingRef);
    // Unlike w2, this component was awake before its object went, so it is owed an OnDestroy even
    // though its sibling set off the destroy.
    EXPECT_EQ(journal.Count("l2.OnDestroy"), 1);
    // Runs a whole frame after both destroys, so an entry still pointing at a dead component would
    // show up here.
    Step();
}

// Round 0 destroys at once and re-enters from OnDisable. Round 1 defers the destroy and re-enters
// from OnDestroy. Either way each component must get its last callbacks exactly once.
TEST_F(ObjectsTest, DestroyingAgainFromOnDisableOrOnDestroyIsHarmless) {
    for (int round = 0; round < 2; ++round) {
        GameObject* go = GameObject::Create("go");
        auto* probe = go->AddComponent<Probe>(journal, "p");
        auto* sibling = go->AddComponent<Probe>(journal, "s");
        // Tries all three ways back in: the object at once, the component at once, and the object
        // deferred.
        auto again = [](Probe& self) {
            DestroyImmediate(&self.gameObject());
            DestroyImmediate(&self);
            Destroy(&self.gameObject());
        };
        (round == 0 ? probe->onDisable : probe->onDestroy) = again;
        sibling->onDestroy = again;
        journal.Clear();
        if (round == 0)
            DestroyImmediate(go);
        else
            Destroy(go);
        // In round 1 the deferred destroy takes place only in this frame.
        Step();
        EXPECT_EQ(journal.Count("p.OnDestroy"), 1);
        EXPECT_EQ(journal.Count("s.OnDestroy"), 1);
        EXPECT_EQ(journal.Count("s.OnDisable"), 1);
    }
    EXPECT_EQ(runtime->ComponentCount(), 0u);
}

// OnDisable and OnDestroy are the counterparts of OnEnable and Awake. A component that never woke
// gets neither of them.
TEST_F(ObjectsTest, NeverActivatedComponentGetsNoOnDestroy) {
    GameObject* go = GameObject::Create("hidden");
    go->SetActive(false);
    go->AddComponent<Probe>(journal, "p");
    Destroy(go);
    Step();
    EXPECT_THAT(journal.lines, IsEmpty());
}

// parent > child > grandchild (inactive itself) and parent > sibling.
class HierarchyTest : public ObjectsTest {
protected:
    // The grandchild is switched off before its probe is added, so that probe has never woken. The
    // Step gets every Start out of the way, and clearing the journal lets each test begin with an
    // empty one.
    HierarchyTest() {
        parent = GameObject::Create("parent");
        child = GameObject::Create("child");
        grandchild = GameObject::Create("grandchild");
        child->transform().SetParent(&parent->transform());
        grandchild->transform().SetParent(&child->transform());
        grandchild->SetActive(false);
        parent->AddComponent<Probe>(journal, "parent");
        child->AddComponent<Probe>(journal, "child");
        grandchild->AddComponent<Probe>(journal, "grandchild");
        Step();
        journal.Clear();
    }
    GameObject* parent;
    GameObject* child;
    GameObject* grandchild;
};

// Switching the parent off leaves the child's own flag on, which is how the child knows to come
// back with its parent. ActiveInHierarchy combines an object's own flag with those of its
// ancestors.
TEST_F(HierarchyTest, SetActiveOnParentDisablesAndEnablesTheActiveSubtree) {
    parent->SetActive(false);
    EXPECT_THAT(journal.lines, ElementsAre("parent.OnDisable", "child.OnDisable"));
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_TRUE(child->ActiveSelf());

    journal.Clear();
    Step();
    EXPECT_THAT(journal.lines, IsEmpty());

    parent->SetActive(true);
    EXPECT_THAT(journal.lines, ElementsAre("parent.OnEnable", "child.OnEnable"));
    EXPECT_FALSE(grandchild->ActiveInHierarchy());

    // The grandchild wakes only when it is active itself and so are its ancestors.
    journal.Clear();
    parent->SetActive(false);
    // Turning on its own flag is not enough while the parent is off. The probe wakes inside the
    // parent's SetActive below.
    grandchild->SetActive(true);
    EXPECT_FALSE(grandchild->ActiveInHierarchy());
    EXPECT_EQ(journal.Count("grandchild.Awake"), 0);
    parent->SetActive(true);
    EXPECT_EQ(journal.Count("grandchild.Awake"), 1);
    EXPECT_EQ(journal.Count("grandchild.OnEnable"), 1);
}

TEST_F(HierarchyTest, ReparentingUnderAnInactiveParentDisables) {
    GameObject* shelf = GameObject::Create("shelf");
    shelf->SetActive(false);
    // The new parent is inactive, so the child is disabled by the move alone, without a SetActive
    // call. The grandchild stays silent because it was never enabled.
    child->transform().SetParent(&shelf->transform());
    EXPECT_THAT(journal.lines, ElementsAre("child.OnDisable"));
    journal.Clear();
    // A null parent makes the child a root object. Its own flag is still on, so it is enabled
    // again at once.
    child->transform().SetParent(nullptr);
    EXPECT_THAT(journal.lines, ElementsAre("child.OnEnable"));
}

TEST_F(HierarchyTest, DestroyIsDeferredToTheEndOfTheFrameAndTakesTheSubtree) {
    Ref<GameObject> parentRef(parent);
    Ref<Probe> childProbe(child->GetComponent<Probe>());
    auto* parentProbe = parent->GetComponent<Probe>();
    bool destroyingInLateUpdate = false;
    bool refAliveInLateUpdate = false;
    // Destroys the whole tree from the middle of a frame. LateUpdate of the same frame still runs,
    // with the object marked as being destroyed and references to it still valid.
    parentProbe->onUpdate = [&](Probe& self) { Destroy(&self.gameObject()); };
    parentProbe->onLateUpdate = [&](Probe& self) {
        destroyingInLateUpdate = self.gameObject().IsDestroying();
        refAliveInLateUpdate = static_cast<bool>(parentRef);
    };
    Step();
    EXPECT_TRUE(destroyingInLateUpdate);
    EXPECT_TRUE(refAliveInLateUpdate);
    // OnDisable for the whole subtree before any OnDestroy; the inactive grandchild was never awake.
    EXPECT_THAT(journal.Only("parent.On"), ElementsAre("parent.OnDisable", "parent.OnDestroy"));
    // The ordinary updates of this frame are in the journal too, so only its last four lines are
    // compared.
    std::vector<std::string> endOfFrame(journal.lines.end() - 4, journal.lines.end());
    EXPECT_THAT(endOfFrame,
                ElementsAre("parent.OnDisable", "child.OnDisable", "parent.OnDestroy", "child.OnDestroy"));
    EXPECT_FALSE(parentRef);
    // The child was never destroyed by name; its probe went with the parent's subtree.
    EXPECT_FALSE(childProbe);
    EXPECT_EQ(parentRef, nullptr);
    EXPECT_EQ(GameObject::Find("grandchild"), nullptr);

    journal.Clear();
    Step();
    EXPECT_THAT(journal.lines, IsEmpty());
}

TEST_F(HierarchyTest, DestroyingAChildDetachesItFromItsParent) {
    Destroy(child);
    Step();
    // The parent must drop its link to the freed child, or its child list would hold a dangling
    // pointer.
    EXPECT_EQ(parent->transform().ChildCount(), 0);
    EXPECT_EQ(journal.Count("child.OnDestroy"), 1);
    EXPECT_EQ(journal.Count("parent.OnDestroy"), 0);
    EXPECT_EQ(journal.Count("parent.Update"), 1);
}

// A component marked for destruction is hidden from lookups straight away, but its memory and weak
// references last until the frame's destroy step. It gets no further updates in that frame, only
// OnDisable and OnDestroy.
TEST_F(ObjectsTest, DestroyingAComponentLeavesItsObject) {
    GameObject* go = GameObject::Create("go");
    auto* probe = go->AddComponent<Probe>(journal, "p");
    go->AddComponent<Host>();
    Step();
    Ref<Probe> ref(probe);
    Destroy(probe);
    EXPECT_EQ(go->GetComponent<Probe>(), nullptr);  // hidden from lookups at once
    EXPECT_TRUE(ref);
    journal.Clear();
    Step();
    EXPECT_THAT(journal.lines, ElementsAre("p.OnDisable", "p.OnDestroy"));
    EXPECT_FALSE(ref);
    EXPECT_EQ(go->Components().size(), 1u);
    EXPECT_NE(go->GetComponent<Host>(), nullptr);
}

// The delay counts game time. Four frames of 0.02 s reach 0.08, short of 0.09, and the fifth
// reaches 0.10. Until the delay is up the object does not count as being destroyed.
TEST_F(ObjectsTest, DelayedDestroyWaitsForGameTime) {
    GameObject* go = GameObject::Create("go");
    go->AddComponent<Probe>(journal, "p");
    Ref<GameObject> ref(go);
    Destroy(go, 0.09f);
    EXPECT_FALSE(go->IsDestroying());
    Steps(4);  // 0.08 s
    EXPECT_TRUE(ref);
    Step();  // 0.10 s, just past 0.09
    EXPECT_FALSE(ref);
    EXPECT_EQ(journal.Count("p.OnDestroy"), 1);
}

// No frame runs before the check, so the journal shows no Start: an object can live and die
// without ever starting.
TEST_F(ObjectsTest, DestroyImmediateRunsOnDestroyAtOnce) {
    GameObject* go = GameObject::Create("go");
    go->AddComponent<Probe>(journal, "p");
    Ref<GameObject> ref(go);
    DestroyImmediate(go);
    EXPECT_THAT(journal.lines, ElementsAre("p.Awake", "p.OnEnable", "p.OnDisable", "p.OnDestroy"));
    EXPECT_FALSE(ref);
    Step();
    EXPECT_EQ(runtime->ComponentCount(), 0u);
}

TEST_F(ObjectsTest, DisabledComponentSkipsUpdatesAndStartsWhenFirstEnabled) {
    GameObject* go = GameObject::Create("go");
    auto* probe = go->AddComponent<Probe>(journal, "p");
    // Awake and OnEnable have already run inside AddComponent, so disabling here adds an
    // OnDisable. Start is still owed and comes in the first frame in which the component is
    // enabled.
    probe->SetEnabled(false);
    Step();
    EXPECT_THAT(journal.lines, ElementsAre("p.Awake", "p.OnEnable", "p.OnDisable"));
    EXPECT_FALSE(probe->IsActiveAndEnabled());

    journal.Clear();
    probe->SetEnabled(true);
    EXPECT_THAT(journal.lines, ElementsAre("p.OnEnable"));
    Step();
    EXPECT_THAT(journal.lines,
                ElementsAre("p.OnEnable", "p.Start", "p.FixedUpdate", "p.Update", "p.LateUpdate"));
}

// Here the component is disabled before its object is ever active. Activation still wakes it, but
// OnEnable, Start and the updates all depend on its own enabled flag.
TEST_F(ObjectsTest, ComponentDisabledBeforeAwakeNeverEnables) {
    GameObject* go = GameObject::Create("go");
    go->SetActive(false);
    auto* probe = go->AddComponent<Probe>(journal, "p");
    probe->SetEnabled(false);
    go->SetActive(true);
    Step();
    EXPECT_THAT(journal.lines, ElementsAre("p.Awake"));
}

TEST_F(ObjectsTest, ThrowingCallbackIsLoggedAndTheOthersStillRun) {
    GameObject* go = GameObject::Create("go");
    // Added before good, so its exception comes first in the update phase and would cut off
    // good.Update if it escaped.
    auto* bad = go->AddComponent<Probe>(journal, "bad");
    go->AddComponent<Probe>(journal, "good");
    bad->onUpdate = [](Probe&) { throw std::runtime_error("boom"); };
    Steps(2);
    EXPECT_EQ(journal.Count("good.Update"), 2);
    // The component that threw is not switched off; it goes on getting its other callbacks in both
    // frames.
    EXPECT_EQ(journal.Count("bad.LateUpdate"), 2);
    EXPECT_TRUE(log.ContainsSubstring("boom"));
}

// The callback runs directly inside SetEnabled, outside any frame, so the exception has to be
// caught there. The component ends up disabled even though its OnDisable failed.
TEST_F(ObjectsTest, ThrowingOnDisableFromSetEnabledIsLogged) {
    auto* probe = GameObject::Create("go")->AddComponent<Probe>(journal, "p");
    probe->onDisable = [](Probe&) { throw std::runtime_error("disable failed"); };
    EXPECT_NO_THROW(probe->SetEnabled(false));
    EXPECT_TRUE(log.ContainsSubstring("disable failed"));
    EXPECT_FALSE(probe->Enabled());
}

TEST_F(ObjectsTest, FindSeesOnlyActiveLiveObjects) {
    GameObject* a = GameObject::Create("a");
    a->SetTag("Player");
    a->AddComponent<Host>();
    GameObject* b = GameObject::Create("b");
    b->SetActive(false);
    b->AddComponent<Host>();
    EXPECT_EQ(GameObject::Find("a"), a);
    EXPECT_EQ(GameObject::Find("b"), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("Player"), a);
    EXPECT_EQ(FindObjectsOfType<Host>().size(), 1u);
    // Passing true includes objects that are inactive, which adds b to the result.
    EXPECT_EQ(FindObjectsOfType<Host>(true).size(), 2u);
    // No frame runs after this, so a is only marked. The lookups must skip it already, and b is
    // inactive, so no Host is left to find.
    Destroy(a);
    EXPECT_EQ(GameObject::Find("a"), nullptr);
    EXPECT_EQ(FindObjectOfType<Host>(), nullptr);
}

TEST_F(ObjectsTest, LayerOutsideTheRangeIsRefused) {
    GameObject* go = GameObject::Create("go");
    go->SetLayer(8);
    // The values just outside the two ends of the range 0 to 31. Each is refused with one logged
    // error, and the layer keeps its last valid value.
    for (int bad : {-1, 32}) {
        go->SetLayer(bad);
        EXPECT_EQ(go->Layer(), 8) << bad;
    }
    EXPECT_EQ(log.Count(LogType::Error), 2);
}

// RefCast gives an empty reference when the object is of another type. References of different
// types can be compared, and they are equal when they point at the same component or are both
// empty.
TEST_F(ObjectsTest, RefCastAndEquality) {
    GameObject* go = GameObject::Create("go");
    auto* probe = go->AddComponent<Probe>(journal, "p");
    Ref<Component> base(probe);
    EXPECT_EQ(RefCast<Probe>(base).Get(), probe);
    EXPECT_FALSE(RefCast<Host>(base));
    EXPECT_TRUE(Ref<Probe>(probe) == base);
    Ref<Probe> empty;
    EXPECT_TRUE(empty == Ref<Host>());
    // After this base still refers to the destroyed probe, but it must compare and behave as if it
    // had never been set.
    DestroyImmediate(go);
    EXPECT_TRUE(base == empty);  // a stale ref compares as empty
}

TEST_F(ObjectsTest, ComponentLookupsInTheHierarchy) {
    GameObject* root = GameObject::Create("root");
    GameObject* mid = GameObject::Create("mid");
    GameObject* leaf = GameObject::Create("leaf");
    mid->transform().SetParent(&root->transform());
    leaf->transform().SetParent(&mid->transform());
    auto* rootHost = root->AddComponent<Host>();
    auto* leafHost = leaf->AddComponent<Host>();
    // Makes the leaf inactive through its ancestor while its own flag stays on, so the lookups
    // have to judge by the hierarchy and not by that flag.
    mid->SetActive(false);
    EXPECT_EQ(leaf->GetComponentInParent<Host>(), rootHost);  // the inactive leaf itself is skipped
    EXPECT_EQ(leaf->GetComponentInParent<Host>(true), leafHost);
    // The search includes the object it starts from: root's own Host is the single result, and the
    // inactive leaf adds the second.
    EXPECT_EQ(root->GetComponentsInChildren<Host>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Host>(true).size(), 2u);
}

// A class family for the lookups by type id: an interface, a base with a second interface of its
// own, a derived class, and an unrelated class.
struct Pooled {
    virtual ~Pooled() = default;
    virtual int Slot() const = 0;
};
struct Tinted {
    virtual ~Tinted() = default;
    // Has a value to read back, so a pointer to the wrong part of the object would show up in the
    // test.
    int tint = 3;
};
class Body : public Component, public Tinted {};
// Pooled is the last base, so its part of the object lies at a different address from the
// Component part. A lookup for the interface has to return the adjusted pointer.
class Mower : public Body, public Pooled {
public:
    int Slot() const override { return 7; }
};
class Sign : public Component {};

TEST_F(ObjectsTest, ComponentsAreFoundByTheirClassItsBasesAndItsInterfaces) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    // Added before the mower, so it is the answer when any Component will do, and a lookup for
    // Body has to pass over it.
    auto* sign = a->AddComponent<Sign>();
    auto* mower = a->AddComponent<Mower>();
    auto* body = b->AddComponent<Body>();
    // Asked twice on each object: the second answer comes from what the first learnt.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(a->GetComponent<Mower>(), mower);
        EXPECT_EQ(a->GetComponent<Body>(), mower);
        EXPECT_EQ(a->GetComponent<Sign>(), sign);
        EXPECT_EQ(a->GetComponent<Component>(), sign) << "the first component of any kind";
        ASSERT_NE(a->GetComponent<Pooled>(), nullptr);
        EXPECT_EQ(a->GetComponent<Pooled>()->Slot(), 7) << "an interface not first among the bases";
        // The static_cast gives the address of the Tinted part within the mower, which is what the
        // lookup must return.
        EXPECT_EQ(a->GetComponent<Tinted>(), static_cast<Tinted*>(mower));
        EXPECT_EQ(a->GetComponent<Tinted>()->tint, 3);
        EXPECT_EQ(b->GetComponent<Body>(), body);
        EXPECT_EQ(b->GetComponent<Mower>(), nullptr) << "a base is not its derived class";
        EXPECT_EQ(b->GetComponent<Pooled>(), nullptr);
        EXPECT_EQ(b->GetComponent<Sign>(), nullptr);
        EXPECT_EQ(a->GetComponents<Body>().size(), 1u);
        // Sign and Mower both count as Component, while only the mower counts as Body.
        EXPECT_EQ(a->GetComponents<Component>().size(), 2u);
    }
    EXPECT_TRUE(mower->IsExactType<Mower>());
    // The exact check does not accept a base class, unlike GetComponent, which finds the mower
    // when asked for Body.
    EXPECT_FALSE(mower->IsExactType<Body>());
    EXPECT_TRUE(body->IsExactType<Body>());
    EXPECT_NE(mower->TypeId(), body->TypeId());
    // The id belongs to the object's real class, so it is the same when read through a pointer to
    // a base.
    EXPECT_EQ(mower->TypeId(), a->GetComponent<Body>()->TypeId());
    // What the earlier lookups learnt must not bring back the destroyed mower. Only the sign is
    // left, and it matches neither type.
    Destroy(mower);
    Step();
    EXPECT_EQ(a->GetComponent<Body>(), nullptr);
    EXPECT_EQ(a->GetComponent<Pooled>(), nullptr);
}

TEST_F(ObjectsTest, DestroyingManyChildrenKeepsTheOrderOfTheOthers) {
    GameObject* parent = GameObject::Create("parent");
    std::vector<GameObject*> children;
    for (int i = 0; i < 12; ++i) {
        children.push_back(GameObject::Create("c" + std::to_string(i)));
        children.back()->transform().SetParent(&parent->transform());
        children.back()->AddComponent<Host>();
    }
    // Covers the first child, the last one and a run of three in the middle, where gaps are closed
    // most easily in the wrong way.
    for (int i : {0, 3, 4, 5, 11}) Destroy(children[static_cast<size_t>(i)]);
    // A child leaving for another parent in the same frame, and one coming in.
    children[7]->transform().SetParent(nullptr);
    GameObject* late = GameObject::Create("late");
    late->transform().SetParent(&parent->transform());
    Step();
    std::vector<std::string> names;
    for (Transform* t : parent->transform().Children()) names.push_back(t->gameObject().GetName());
    EXPECT_THAT(names, ElementsAre("c1", "c2", "c6", "c8", "c9", "c10", "late"));
    EXPECT_EQ(parent->transform().ChildCount(), 7);
    // The indexes must follow the closed-up list: c6 moves from 6 to 2, c8 from 8 to 3, and late
    // comes last at 6.
    EXPECT_EQ(parent->transform().GetChild(2), &children[6]->transform());
    EXPECT_EQ(children[8]->transform().GetSiblingIndex(), 3);
    EXPECT_EQ(late->transform().GetSiblingIndex(), 6);
    // c0 is gone, so the first Host in child order is now the one on c1.
    EXPECT_EQ(parent->GetComponentInChildren<Host>(), children[1]->GetComponent<Host>());
    children[9]->transform().SetAsFirstSibling();
    EXPECT_EQ(parent->transform().GetChild(0), &children[9]->transform());
    // Moving c9 to the front pushes c1 from index 0 to 1, so the stored indexes of the siblings
    // have to change too.
    EXPECT_EQ(children[1]->transform().GetSiblingIndex(), 1);
}

}  // namespace
}  // namespace engine

namespace {

class SelfDestroyingReceiver : public engine::Component {
public:
    void Awake() override {
        // The destroy frees the component that this lambda belongs to while the lambda is still
        // running, so nothing of the object may be used after the call.
        AddMessageHandler("Die", [this](const std::string&) { engine::DestroyImmediate(&gameObject()); });
    }
};

TEST(MessagesToObjects, AHandlerMayDestroyItsOwnObjectAtOnce) {
    engine::Runtime runtime;
    auto* go = engine::GameObject::Create("receiver");
    go->AddComponent<SelfDestroyingReceiver>();
    // A second receiver of the same message. Once the first has destroyed the object, SendMessage
    // must not go on to this one, which no longer exists.
    go->AddComponent<SelfDestroyingReceiver>();
    engine::Ref<engine::GameObject> ref(go);
    // Sent through the object itself, the message is handled before the call returns, with no
    // Step. The result is still true, because a handler did receive it.
    EXPECT_TRUE(go->SendMessage("Die"));
    EXPECT_FALSE(ref);
}

}  // namespace
