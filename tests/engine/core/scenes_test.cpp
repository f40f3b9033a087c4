// Scenes (asynchronous loads and unloads, the active scene, persistent objects, moving objects
// between scenes), templates, addressable instantiation and scene singletons.
#include <gtest/gtest.h>

#include "engine/core/runtime.h"
#include "engine/core/singleton.h"
#include "engine/core/templates.h"
#include "tests/engine/core/core_test_support.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using testing::Host;
using ::testing::IsEmpty;
using testing::Probe;

// Gives each test a runtime whose only loaded scene is "main", plus two registered scenes that a
// test can load: "level" (build index 1), which makes two probed objects, and "empty" (index 2),
// which makes none. The builders, the probes and the scene event handlers all append to the
// inherited journal, so the order of its lines is the order in which things happened. Loads and
// unloads are only requested by a call and advance as the test steps frames.
class ScenesTest : public testing::RuntimeTest {
protected:
    ScenesTest() {
        main = Scenes().CreateScene("main");
        // Registering only stores the builder. It runs each time a load of "level" activates, so
        // none of its objects exist in a fresh fixture.
        Scenes().RegisterScene("level", 1, [this](Scene& scene) {
            GameObject::Create("enemy", &scene)->AddComponent<Probe>(journal, "enemy");
            // Objects made without a scene go into the scene being built.
            GameObject::Create("tree")->AddComponent<Probe>(journal, "tree");
        });
        Scenes().RegisterScene("empty", 2, [](Scene&) {});
        // Journal lines carry the load mode, for example "loaded level additive", so a test can
        // check the mode a listener received as well as the order.
        loadedSub = Scenes().SceneLoaded.Subscribe([this](Scene& s, LoadSceneMode mode) {
            journal.Add("loaded " + s.Name() + (mode == LoadSceneMode::Additive ? " additive" : " single"));
        });
        unloadedSub = Scenes().SceneUnloaded.Subscribe(
            [this](const std::string& name) { journal.Add("unloaded " + name); });
    }
    // Templates registered by tests capture the fixture to reach its journal. This destructor runs
    // before the inherited members are destroyed, so those factories are dropped while the journal
    // still exists.
    ~ScenesTest() override { Templates::Clear(); }

    // Not owned. A single load unloads this scene, so tests must not use the pointer after one.
    Scene* main;
    Subscription loadedSub, unloadedSub;
};

// Traces one additive load frame by frame, from the request to the first frame of the new objects.
TEST_F(ScenesTest, AdditiveLoadRisesOverTheLoadFramesAndKeepsTheActiveScene) {
    Scenes().SetLoadFrames(4);
    auto op = Scenes().LoadSceneAsync("level", LoadSceneMode::Additive);
    int completions = 0;
    auto sub = op->Completed.Subscribe([&](AsyncOperation&) { ++completions; });
    EXPECT_FALSE(op->IsDone());
    std::vector<float> progress;
    // With four load frames, the first three only move the progress. The scene can't be looked up
    // until the fourth activates it.
    for (int i = 0; i < 3; ++i) {
        Step();
        progress.push_back(op->Progress());
        EXPECT_FALSE(op->IsDone());
        EXPECT_EQ(Scenes().GetSceneByName("level"), nullptr);
    }
    // Loading fills the first 0.9 of the progress in equal parts: 0.9 * 1/4 = 0.225, then 0.45 and
    // 0.675. The jump to 1 comes with activation.
    EXPECT_NEAR(progress[0], 0.225f, 1e-5f);
    EXPECT_NEAR(progress[1], 0.45f, 1e-5f);
    EXPECT_NEAR(progress[2], 0.675f, 1e-5f);
    Step();
    ASSERT_TRUE(op->IsDone());
    EXPECT_FALSE(op->Failed());
    EXPECT_FLOAT_EQ(op->Progress(), 1.f);
    EXPECT_EQ(completions, 1);
    Scene* level = Scenes().GetSceneByName("level");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(Scenes().GetSceneByBuildIndex(1), level);
    // Both objects count: "tree" was created without a scene, yet it landed in "level" although
    // "main" was the active scene throughout.
    EXPECT_EQ(level->ObjectCount(), 2u);
    EXPECT_EQ(GameObject::Find("tree")->scene(), level);
    EXPECT_EQ(Scenes().GetActiveScene(), main);
    // Counts "main" and "level"; the persistent scene is not included.
    EXPECT_EQ(Scenes().SceneCount(), 2);
    // Awake for the whole scene, then its loaded event, then Start in the same frame.
    EXPECT_THAT(journal.lines, ElementsAre("enemy.Awake", "enemy.OnEnable", "tree.Awake", "tree.OnEnable",
                                           "loaded level additive", "enemy.Start", "tree.Start",
                                           "enemy.FixedUpdate", "tree.FixedUpdate", "enemy.Update",
                                           "tree.Update", "enemy.LateUpdate", "tree.LateUpdate"));
}

// Activation is a separate last step, so a load can be finished in all but that and wait there for
// as long as the caller wants.
TEST_F(ScenesTest, LoadHeldBackByAllowSceneActivationStopsAtNinetyPercent) {
    auto op = Scenes().LoadSceneAsync("level", LoadSceneMode::Additive);
    op->SetAllowSceneActivation(false);
    // More frames than the load needs, to show that progress stays at 0.9 instead of creeping on
    // or completing.
    Steps(10);
    EXPECT_FALSE(op->IsDone());
    EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
    EXPECT_EQ(Scenes().GetSceneByName("level"), nullptr);
    op->SetAllowSceneActivation(true);
    // Permission alone changes nothing until a frame runs; one is enough because only activation
    // is left.
    Step();
    EXPECT_TRUE(op->IsDone());
    EXPECT_NE(Scenes().GetSceneByName("level"), nullptr);
}

// Operations share one queue. With two load frames each, frames 1 and 2 belong to the first load
// and frames 3 and 4 to the second.
TEST_F(ScenesTest, LoadsAndUnloadsRunOneAtATimeInOrder) {
    Scenes().SetLoadFrames(2);
    auto first = Scenes().LoadSceneAsync("level", LoadSceneMode::Additive);
    auto second = Scenes().LoadSceneAsync("empty", LoadSceneMode::Additive);
    Steps(2);
    EXPECT_TRUE(first->IsDone());
    EXPECT_FALSE(second->IsDone());
    // Exactly zero, since a waiting operation gets no share of the frames spent on the one before
    // it.
    EXPECT_FLOAT_EQ(second->Progress(), 0.f);
    Steps(2);
    EXPECT_TRUE(second->IsDone());
    EXPECT_EQ(Scenes().SceneCount(), 3);
}

TEST_F(ScenesTest, SingleLoadUnloadsEveryOtherSceneButKeepsPersistentObjects) {
    auto* local = GameObject::Create("local")->AddComponent<Probe>(journal, "local");
    // The single load destroys this object, so its raw pointer can't be tested afterwards. The Ref
    // reads empty instead.
    Ref<GameObject> localRef(&local->gameObject());
    GameObject* keeper = GameObject::Create("keeper");
    keeper->AddComponent<Probe>(journal, "keeper");
    GameObject* keeperChild = GameObject::Create("keeperChild");
    // Only a root can change scene, so the persistence request on the child below has to move the
    // whole hierarchy, keeper included.
    keeperChild->transform().SetParent(&keeper->transform());
    DontDestroyOnLoad(keeperChild);  // takes its root along
    EXPECT_EQ(keeper->scene(), &Scenes().PersistentScene());
    EXPECT_EQ(keeperChild->scene(), &Scenes().PersistentScene());
    // A second loaded scene, so that the single load has more than the active one to remove.
    Scenes().LoadSceneAsync("empty", LoadSceneMode::Additive);
    Step();
    ASSERT_EQ(Scenes().SceneCount(), 2);
    journal.Clear();

    auto op = Scenes().LoadSceneAsync("level");
    Step();
    ASSERT_TRUE(op->IsDone());
    // Both old scenes are gone and "level" alone is counted, although the persistent scene still
    // holds the keeper.
    EXPECT_EQ(Scenes().SceneCount(), 1);
    ASSERT_NE(Scenes().GetActiveScene(), nullptr);
    EXPECT_EQ(Scenes().GetActiveScene()->Name(), "level");
    EXPECT_FALSE(localRef);
    EXPECT_EQ(GameObject::Find("keeper"), keeper);
    EXPECT_EQ(journal.Count("keeper.OnDestroy"), 0);
    // Takes the first four lines because the rest belong to the new scene. "main" loses its object
    // before its unloaded event, while "empty" has no objects and adds only the event. The range
    // needs at least four lines in the journal.
    std::vector<std::string> head(journal.lines.begin(), journal.lines.begin() + 4);
    EXPECT_THAT(head, ElementsAre("local.OnDisable", "local.OnDestroy", "unloaded main", "unloaded empty"));
    EXPECT_EQ(journal.Count("loaded level single"), 1);
}

// An unload request leaves the scene intact until a frame runs, so code that asked for it can
// still use the objects for the rest of the current frame.
TEST_F(ScenesTest, UnloadDestroysTheScenesObjectsOnALaterFrame) {
    Scenes().LoadSceneAsync("level", LoadSceneMode::Additive);
    Step();
    Ref<GameObject> enemy(GameObject::Find("enemy"));
    ASSERT_TRUE(enemy);
    journal.Clear();
    auto op = Scenes().UnloadSceneAsync("level");
    EXPECT_FALSE(op->IsDone());
    EXPECT_TRUE(enemy);
    Step();
    EXPECT_TRUE(op->IsDone());
    EXPECT_FALSE(enemy);
    EXPECT_EQ(Scenes().GetSceneByName("level"), nullptr);
    // Objects go one after the other, each disabled before it is destroyed, and the event comes
    // last, when nothing of the scene is left.
    EXPECT_THAT(journal.lines, ElementsAre("enemy.OnDisable", "enemy.OnDestroy", "tree.OnDisable",
                                           "tree.OnDestroy", "unloaded level"));
    // Asking twice, or for a scene that is not loaded, fails at once.
    auto again = Scenes().UnloadSceneAsync("level");
    EXPECT_TRUE(again->IsDone());
    EXPECT_TRUE(again->Failed());
    EXPECT_TRUE(log.Contains("Scene to unload is invalid or already unloading"));
}

// There has to be an active scene for objects created without one, so unloading the active scene
// hands the role to a scene that is still loaded.
TEST_F(ScenesTest, UnloadingTheActiveSceneMakesAnotherActive) {
    Scenes().LoadSceneAsync("level", LoadSceneMode::Additive);
    Step();
    Scene* level = Scenes().GetSceneByName("level");
    EXPECT_TRUE(Scenes().SetActiveScene(level));
    // The persistent scene is refused as the active one, which leaves "level" active for the next
    // check.
    EXPECT_FALSE(Scenes().SetActiveScene(&Scenes().PersistentScene()));
    // Outside a scene build, an object made without a scene goes to the active scene.
    EXPECT_EQ(GameObject::Create("made here")->scene(), level);
    Scenes().UnloadSceneAsync(level);
    Step();
    EXPECT_EQ(Scenes().GetActiveScene(), main);
}

// Scene membership belongs to a whole hierarchy: moving the root moves its children, and a child
// can't be moved by itself.
TEST_F(ScenesTest, MoveGameObjectToSceneTakesTheChildrenAndOutlivesTheOldScene) {
    Scenes().LoadSceneAsync("level", LoadSceneMode::Additive);
    Step();
    Scene* level = Scenes().GetSceneByName("level");
    GameObject* crate = GameObject::Create("crate");
    GameObject* lid = GameObject::Create("lid");
    lid->transform().SetParent(&crate->transform());
    lid->AddComponent<Probe>(journal, "lid");
    Scenes().MoveGameObjectToScene(crate, level);
    EXPECT_EQ(crate->scene(), level);
    EXPECT_EQ(lid->scene(), level);
    // Zero shows that the lid left "main" together with the crate, and was not just reported under
    // another scene.
    EXPECT_EQ(main->ObjectCount(), 0u);

    // The refused move is logged and changes nothing; otherwise parent and child would end up in
    // different scenes.
    Scenes().MoveGameObjectToScene(lid, main);
    EXPECT_TRUE(log.Contains("Only a root game object can be moved to another scene"));
    EXPECT_EQ(lid->scene(), level);

    Ref<GameObject> ref(crate);
    // The crate leaves "level" before the unload is requested, so neither it nor its lid is among
    // the objects that the unload destroys.
    Scenes().MoveGameObjectToScene(crate, main);
    Scenes().UnloadSceneAsync(level);
    Step();
    EXPECT_TRUE(ref);
    EXPECT_EQ(journal.Count("lid.OnDestroy"), 0);
}

// Parenting across scenes moves the child to its parent's scene, and from then on it shares that
// scene's fate.
TEST_F(ScenesTest, ChildTakesItsParentsScene) {
    Scenes().LoadSceneAsync("level", LoadSceneMode::Additive);
    Step();
    GameObject* enemy = GameObject::Find("enemy");
    GameObject* hat = GameObject::Create("hat");
    EXPECT_EQ(hat->scene(), main);
    hat->transform().SetParent(&enemy->transform());
    EXPECT_EQ(hat->scene(), enemy->scene());
    Scenes().UnloadSceneAsync("level");
    Step();
    // The hat began in "main", which is still loaded. It is gone because it was unloaded with
    // "level".
    EXPECT_EQ(GameObject::Find("hat"), nullptr);
}

// Covers look-up by name and by build index. An index has no name to report, so the message shows
// it as '#42'.
TEST_F(ScenesTest, UnknownSceneIsLoggedAndItsOperationFailsAtOnce) {
    for (auto op :
         {Scenes().LoadSceneAsync("nowhere"), Scenes().LoadSceneAsync(42, LoadSceneMode::Additive)}) {
        EXPECT_TRUE(op->IsDone());
        EXPECT_TRUE(op->Failed());
    }
    EXPECT_TRUE(log.Contains("Scene 'nowhere' couldn't be loaded because it has not been registered"));
    EXPECT_TRUE(log.Contains("Scene '#42' couldn't be loaded because it has not been registered"));
    // The first request was a single load, so this frame also shows that a failed one leaves
    // nothing queued that would unload "main".
    Step();
    EXPECT_EQ(Scenes().SceneCount(), 1);
    EXPECT_EQ(Scenes().GetActiveScene(), main);
}

TEST_F(ScenesTest, RegisteringMoreScenesWhileALoadWaitsKeepsThatLoad) {
    auto op = Scenes().LoadSceneAsync("level", LoadSceneMode::Additive);
    // Enough registrations to make a growing container move its elements. A waiting load that kept
    // a pointer into such storage would be left dangling. Indices 10 to 49 stay clear of those the
    // fixture uses.
    for (int i = 0; i < 40; ++i) Scenes().RegisterScene("extra" + std::to_string(i), 10 + i, [](Scene&) {});
    Step();
    EXPECT_TRUE(op->IsDone());
    EXPECT_NE(GameObject::Find("enemy"), nullptr);
}

// LoadScene ignores the ten load frames but is still not immediate: the objects appear during the
// next frame, not inside the call.
TEST_F(ScenesTest, LoadSceneByIndexFinishesOnTheNextFrameWhateverTheLoadFrames) {
    Scenes().SetLoadFrames(10);
    Scenes().LoadScene(1);
    EXPECT_EQ(GameObject::Find("enemy"), nullptr);
    Step();
    EXPECT_NE(GameObject::Find("enemy"), nullptr);
    // Loading by index alone is a single load, so "level" has replaced "main" as the active scene.
    EXPECT_EQ(Scenes().GetActiveScene()->Name(), "level");
}

// Makes an object with a component of its own while it is being destroyed.
class Spawner : public Component {
public:
    // Keeps a pointer to the journal, which must outlive the component because OnDestroy writes
    // through it.
    explicit Spawner(testing::Journal& journal) : journal(&journal) {}
    // No scene is given, so where the debris lands depends on which scene is active at the moment
    // of destruction.
    void OnDestroy() override { GameObject::Create("debris")->AddComponent<Probe>(*journal, "debris"); }
    testing::Journal* journal;
};

TEST_F(ScenesTest, ObjectsMadeWhileASceneUnloadsDoNotOutliveTheirRegistration) {
    Scenes().RegisterScene("spawning", 3, [this](Scene& scene) {
        GameObject::Create("spawner", &scene)->AddComponent<Spawner>(journal);
    });
    Scenes().LoadSceneAsync("spawning", LoadSceneMode::Additive);
    Step();
    // Makes the spawning scene active so that debris created during its unload is aimed at the
    // very scene being torn down, the hardest case for the clean-up.
    Scenes().SetActiveScene(Scenes().GetSceneByName("spawning"));
    Scenes().LoadSceneAsync("empty");  // single: unloads main and the spawning scene
    Steps(3);
    EXPECT_EQ(journal.Count("debris.Awake"), 1);
    // Whatever became of the debris, every component the frame loop knows is alive.
    for (Scene* s : Scenes().AllScenes())
        for (auto& go : s->Objects()) EXPECT_NE(go->GetName(), "spawner");
    // Compares what the frame loop has registered with what can be found through live objects. A
    // higher count would mean that the loop still holds components whose objects are gone.
    EXPECT_EQ(runtime->ComponentCount(), FindObjectsOfType<Component>(true).size());
}

// Replaces itself with a new object like it whenever it is destroyed.
class Phoenix : public Component {
public:
    // Each destruction leaves one more object to destroy, so an unload that repeats until its
    // scene is empty would never end.
    void OnDestroy() override { GameObject::Create("phoenix")->AddComponent<Phoenix>(); }
};

TEST_F(ScenesTest, SceneThatKeepsMakingObjectsWhileUnloadingIsCutShort) {
    Scenes().RegisterScene(
        "nest", 5, [](Scene& scene) { GameObject::Create("phoenix", &scene)->AddComponent<Phoenix>(); });
    Scenes().LoadSceneAsync("nest", LoadSceneMode::Additive);
    Step();
    // With "nest" active, every replacement lands back in the scene being unloaded, which keeps it
    // from running empty.
    Scenes().SetActiveScene(Scenes().GetSceneByName("nest"));
    Scenes().UnloadSceneAsync("nest");
    Steps(2);
    EXPECT_EQ(Scenes().GetSceneByName("nest"), nullptr);
    // The unload gives up after a bounded effort. The remaining objects are dropped without
    // OnDestroy, since calling it would only produce another phoenix.
    EXPECT_TRUE(
        log.Contains("Scene 'nest' kept making objects while it unloaded; the rest go without OnDestroy"));
    // The objects dropped without OnDestroy must still be taken off the frame loop's list.
    EXPECT_EQ(runtime->ComponentCount(), FindObjectsOfType<Component>(true).size());
}

// Errors thrown by user callbacks are logged and contained, so one bad builder or listener can't
// leave an operation hanging or break the frame.
TEST_F(ScenesTest, ThrowingBuilderOrListenerIsLoggedAndTheLoadStillFinishes) {
    Scenes().RegisterScene("fragile", 4, [this](Scene& scene) {
        GameObject::Create("half", &scene)->AddComponent<Probe>(journal, "half");
        // An int is not caught by a handler for std::exception; only a catch-all stops it.
        throw 17;  // not even an exception type
    });
    // Joins the fixture's own listener, so one load meets two separate failures: the builder's and
    // then this one's.
    auto sub = Scenes().SceneLoaded.Subscribe(
        [](Scene&, LoadSceneMode) { throw std::runtime_error("listener broke"); });
    auto op = Scenes().LoadSceneAsync("fragile", LoadSceneMode::Additive);
    int completions = 0;
    auto done = op->Completed.Subscribe([&](AsyncOperation&) { ++completions; });
    EXPECT_NO_THROW(Step());
    EXPECT_TRUE(op->IsDone());
    // Completion is still announced, and just once, despite both errors.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(journal.Count("half.Awake"), 1);  // what was built before the error wakes
    EXPECT_TRUE(log.ContainsSubstring("fragile"));
    EXPECT_TRUE(log.ContainsSubstring("listener broke"));

    // The same rule for unloading: a listener that throws must not keep the scene registered as
    // loaded or its operation unfinished.
    auto unloadSub =
        Scenes().SceneUnloaded.Subscribe([](const std::string&) { throw std::runtime_error("gone"); });
    auto unload = Scenes().UnloadSceneAsync("fragile");
    EXPECT_NO_THROW(Step());
    EXPECT_TRUE(unload->IsDone());
    EXPECT_EQ(Scenes().GetSceneByName("fragile"), nullptr);
}

TEST_F(ScenesTest, ThrowingTemplateFactoryIsLogged) {
    Templates::Register("bad", [](GameObject& root) {
        root.AddComponent<Host>();
        throw 3;
    });
    GameObject* made = nullptr;
    // The factory's error stays inside Instantiate, which returns the partly built root instead of
    // null.
    EXPECT_NO_THROW(made = Templates::Instantiate("bad"));
    EXPECT_TRUE(log.ContainsSubstring("bad"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(runtime->ComponentCount(), 1u);  // the build was closed: what it made is awake
}

TEST_F(ScenesTest, UnknownTemplateIsLoggedAndMakesNothing) {
    // Comparing with the count from before shows that no empty root is left behind when the name
    // is unknown.
    size_t before = main->ObjectCount();
    EXPECT_EQ(Templates::Instantiate("ghost"), nullptr);
    EXPECT_TRUE(log.Contains("Unknown template: ghost"));
    EXPECT_EQ(main->ObjectCount(), before);
    EXPECT_FALSE(Templates::Has("ghost"));
}

// Position and rotation are given in world space, while scene and active state come from the
// parent.
TEST_F(ScenesTest, TemplateUnderAParentTakesItsSceneAndItsActiveState) {
    Templates::Register("coin", [this](GameObject& root) { root.AddComponent<Probe>(journal, "coin"); });
    Scenes().LoadSceneAsync("level", LoadSceneMode::Additive);
    Step();
    GameObject* holder = GameObject::Create("holder", Scenes().GetSceneByName("level"));
    holder->transform().SetPosition({10.f, 0.f, 0.f});
    holder->transform().SetLocalScale({2.f, 2.f, 2.f});
    GameObject* coin = Templates::Instantiate("coin", {11.f, 1.f, 0.f}, Quat::identity, &holder->transform());
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->scene(), holder->scene());
    EXPECT_EQ(coin->transform().Parent(), &holder->transform());
    EXPECT_NEAR(coin->transform().Position().x, 11.f, 1e-5f);
    // The parent sits at x = 10 with scale 2, so world x = 11 becomes (11 - 10) / 2 = 0.5 locally.
    EXPECT_NEAR(coin->transform().LocalPosition().x, 0.5f, 1e-5f);

    // Drops the first coin's Awake line, so the counts below concern the hidden coin alone.
    journal.Clear();
    holder->SetActive(false);
    GameObject* hidden = Templates::Instantiate("coin", &holder->transform());
    EXPECT_FALSE(hidden->ActiveInHierarchy());
    EXPECT_THAT(journal.Only("coin.Awake"), IsEmpty());
    // Awake was put off until the object first became active. The count of one also shows that the
    // first coin is not woken a second time.
    holder->SetActive(true);
    EXPECT_EQ(journal.Count("coin.Awake"), 1);
}

TEST_F(ScenesTest, TemplateThatDestroysPartOfItselfWhileBuilding) {
    Templates::Register("crate", [this](GameObject& root) {
        root.AddComponent<Probe>(journal, "crate");
        GameObject* scrap = GameObject::Create("scrap");
        scrap->transform().SetParent(&root.transform());
        scrap->AddComponent<Probe>(journal, "scrap");
        // Destroyed while the build is still open, before its probe has been woken. It therefore
        // writes neither Awake nor OnDestroy, and the journal holds only the crate's lines.
        DestroyImmediate(scrap);
    });
    GameObject* crate = Templates::Instantiate("crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->transform().ChildCount(), 0);
    EXPECT_THAT(journal.lines, ElementsAre("crate.Awake", "crate.OnEnable"));
    Step();
    EXPECT_EQ(journal.Count("crate.Start"), 1);
}

// Follows an instance through its life: requested, built on the next frame, released, then
// destroyed a frame later.
TEST_F(ScenesTest, AddressableInstanceIsReadyOnTheNextFrameAndReleasedOnRequest) {
    Templates::Register("crate", [this](GameObject& root) { root.AddComponent<Probe>(journal, "crate"); });
    auto handle = Addressables::InstantiateAsync("crate");
    EXPECT_FALSE(handle->IsDone());
    EXPECT_FALSE(handle->Result);
    // The factory has not run yet; the request only queues the work.
    EXPECT_THAT(journal.lines, IsEmpty());
    Step();
    ASSERT_TRUE(handle->IsDone());
    EXPECT_FALSE(handle->Failed());
    ASSERT_TRUE(handle->Result);
    EXPECT_EQ(handle->Result->GetName(), "crate");
    // Built early enough in the frame to get its Start in that same frame.
    EXPECT_EQ(journal.Count("crate.Start"), 1);
    EXPECT_EQ(Addressables::LiveInstances(), 1);

    // Only objects made through Addressables can be released there; for others the call returns
    // false and leaves them alone.
    GameObject* plain = GameObject::Create("plain");
    EXPECT_FALSE(Addressables::ReleaseInstance(plain));
    EXPECT_FALSE(plain->IsDestroying());

    Ref<GameObject> instance = handle->Result;
    EXPECT_TRUE(Addressables::ReleaseInstance(instance));
    // Release only marks the object, so the Ref stays usable until the next frame. A second
    // release in that window is refused, which keeps an instance from being released twice.
    EXPECT_TRUE(instance->IsDestroying());
    EXPECT_FALSE(Addressables::ReleaseInstance(instance));
    Step();
    EXPECT_FALSE(instance);
    EXPECT_EQ(Addressables::LiveInstances(), 0);
    EXPECT_EQ(journal.Count("crate.OnDestroy"), 1);
}

// An unknown name fails inside the call, while a parent lost during the wait can only be noticed
// on the next frame.
TEST_F(ScenesTest, AddressableFailures) {
    auto unknown = Addressables::InstantiateAsync("nothing");
    EXPECT_TRUE(unknown->IsDone());
    EXPECT_TRUE(unknown->Failed());
    EXPECT_TRUE(log.Contains("Unknown addressable: nothing"));

    Templates::Register("crate", [](GameObject&) {});
    GameObject* parent = GameObject::Create("parent");
    auto orphan = Addressables::InstantiateAsync("crate", &parent->transform());
    // The parent goes between the request and the build. The instance is then given up rather than
    // created without a parent, as the look-up by name at the end confirms.
    DestroyImmediate(parent);
    Step();
    EXPECT_TRUE(orphan->IsDone());
    EXPECT_TRUE(orphan->Failed());
    EXPECT_FALSE(orphan->Result);
    EXPECT_EQ(GameObject::Find("crate"), nullptr);
}

class Manager : public Component {
public:
    // One static shared by every test in the process, not a value kept per runtime.
    static Ref<Manager> Instance;
    // Runs inside AddComponent when the object is active, so the result can be read as soon as
    // that call returns.
    void Awake() override { registered = RegisterSingleton(Instance, this); }
    // Also runs for an instance that was turned away, so the release must empty the slot only when
    // it holds this very component.
    void OnDestroy() override { ReleaseSingleton(Instance, this); }
    bool registered = false;
};
Ref<Manager> Manager::Instance;

// The first instance keeps the slot, and a later one is logged and its whole object destroyed.
TEST_F(ScenesTest, SecondSingletonIsLoggedAndItsObjectDestroyed) {
    auto* first = GameObject::Create("first")->AddComponent<Manager>();
    GameObject* secondObject = GameObject::Create("second");
    auto* second = secondObject->AddComponent<Manager>();
    Ref<GameObject> secondRef(secondObject);
    EXPECT_TRUE(first->registered);
    // The rejected component can still be read here, because its object is destroyed on the next
    // frame and not during Awake.
    EXPECT_FALSE(second->registered);
    EXPECT_TRUE(log.Contains("Tried to create a second instance of this singleton!"));
    EXPECT_EQ(Manager::Instance.Get(), first);
    Step();
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(Manager::Instance.Get(), first);  // the newcomer's OnDestroy leaves the first alone

    Destroy(&first->gameObject());
    Step();
    EXPECT_FALSE(Manager::Instance);
    // Once its holder is destroyed the slot is free again, so a new instance registers as the
    // first one did.
    auto* third = GameObject::Create("third")->AddComponent<Manager>();
    EXPECT_TRUE(third->registered);
    EXPECT_EQ(Manager::Instance.Get(), third);
}

}  // namespace
}  // namespace engine
