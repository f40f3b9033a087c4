/*
 * Exercises tagged object pools that behave as queues. Activating the manager fills each pool with
 * inactive copies of a template; a spawn looks at the head, reuses it when it is inactive, and
 * otherwise makes a new copy, and in both cases the copy handed out ends at the tail. Objects
 * return to use by being deactivated, not through a call to the manager. The tests follow this by
 * comparing the order of the pool's references before and after spawns, and they keep two scenes
 * to show where copies are created.
 */
#include "game/progression/resource_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/scene.h"
#include "engine/render/particle_system.h"
#include "game/progression/i_pooled_object.h"
#include "game/progression/resource_managed_animated_object.h"
#include "game/progression/resource_managed_particle_system.h"
#include "tests/game/progression/progression_test_support.h"

namespace progression::testing {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;

// Notes what its object looked like when the pool handed it out.
class SpawnProbe : public engine::Component, public IPooledObject {
public:
    int spawns = 0;
    bool activeAtSpawn = false;
    Vector3 positionAtSpawn{0.f};
    // Records the state at the moment of the call, since a check after the spawn could not tell
    // whether activation and placement came before the hook or after it.
    void OnObjectSpawn() override {
        ++spawns;
        activeAtSpawn = gameObject().ActiveInHierarchy();
        positionAtSpawn = transform().Position();
    }
};

class ResourceManagerTest : public ProgressionTest {
protected:
    ResourceManagerTest() {
        // Templates are registered before a manager is made because filling the pools builds
        // copies from them by name.
        engine::Templates::Register("Coin", [](GameObject& root) { root.AddComponent<SpawnProbe>(); });
        engine::Templates::Register("Gem", [](GameObject& root) { root.AddComponent<SpawnProbe>(); });
        gameScene = runtime->Scenes().CreateScene("game");
        otherScene = runtime->Scenes().CreateScene("other");
    }

    // The manager in the game scene while another scene is active, as in the game's start.
    ResourceManager* MakeManager(std::vector<ResourceManager::Pool> pools) {
        // New objects land in the active scene, so the manager's object is created under the game
        // scene and the other scene is made active before it wakes. Copies found in the game scene
        // were therefore put there by the manager and did not land there by default.
        runtime->Scenes().SetActiveScene(gameScene);
        GameObject* go = Dormant("Pools");
        runtime->Scenes().SetActiveScene(otherScene);
        auto* manager = go->AddComponent<ResourceManager>();
        manager->pools = std::move(pools);
        // Wakes the manager and fills the pools at once; the tests read the copies without
        // stepping a frame.
        go->SetActive(true);
        return manager;
    }

    // Turns references into plain pointers so that queue order can be compared by identity.
    static std::vector<GameObject*> Objects(const std::vector<Ref<GameObject>>& refs) {
        std::vector<GameObject*> out;
        for (const auto& r : refs) out.push_back(r.Get());
        return out;
    }

    GameObject* Spawn(ResourceManager& m, const char* tag = "Coin") {
        return m.SpawnFromPool(tag, {1.f, 2.f, 3.f});
    }

    engine::Scene* gameScene = nullptr;
    engine::Scene* otherScene = nullptr;
};

TEST_F(ResourceManagerTest, StartFillsEachPoolWithInactiveCopiesInTheManagersScene) {
    auto* manager = MakeManager({{"Coin", "Coin", 3}, {"Gem", "Gem", 1}});
    EXPECT_EQ(ResourceManager::Instance.Get(), manager);
    const auto coins = manager->GetObjectReferenceList("Coin");
    ASSERT_EQ(coins.size(), 3u);
    for (const auto& coin : coins) {
        EXPECT_FALSE(coin->ActiveSelf());
        EXPECT_EQ(coin->scene(), gameScene);
        EXPECT_EQ(coin->GetName(), "Coin");
    }
    EXPECT_EQ(manager->GetObjectReferenceList("Gem").size(), 1u);
}

TEST_F(ResourceManagerTest, SpawnHandsOutTheHeadActivatedAndPlacedBeforeItsHookRuns) {
    auto* manager = MakeManager({{"Coin", "Coin", 3}});
    const auto initial = Objects(manager->GetObjectReferenceList("Coin"));
    GameObject* coin = Spawn(*manager);
    // ASSERT rather than EXPECT, since the lines below dereference this object.
    ASSERT_EQ(coin, initial[0]);
    auto* probe = coin->GetComponent<SpawnProbe>();
    EXPECT_EQ(probe->spawns, 1);
    EXPECT_TRUE(probe->activeAtSpawn);
    EXPECT_EQ(probe->positionAtSpawn, Vector3(1.f, 2.f, 3.f));
    // The copy handed out goes to the tail.
    EXPECT_EQ(Objects(manager->GetObjectReferenceList("Coin")),
              (std::vector<GameObject*>{initial[1], initial[2], initial[0]}));
}

TEST_F(ResourceManagerTest, AnActiveHeadMakesThePoolGrowEvenWithInactiveCopiesBehindIt) {
    auto* manager = MakeManager({{"Coin", "Coin", 3}});
    const auto initial = Objects(manager->GetObjectReferenceList("Coin"));
    // Three spawns send each copy to the tail once, so the queue is back in its first order with
    // all three active.
    for (int i = 0; i < 3; ++i) Spawn(*manager);
    initial[1]->SetActive(false);
    initial[2]->SetActive(false);

    // The head, initial[0], is still in use. The two free copies behind it are not searched for; a
    // new one is made and the head stays where it is.
    GameObject* fourth = Spawn(*manager);
    EXPECT_NE(fourth, initial[1]);
    EXPECT_NE(fourth, initial[2]);
    EXPECT_EQ(fourth->scene(), gameScene);
    EXPECT_EQ(Objects(manager->GetObjectReferenceList("Coin")),
              (std::vector<GameObject*>{initial[0], initial[1], initial[2], fourth}));
}

TEST_F(ResourceManagerTest, AnEmptyPoolGrowsOnEveryRequestThenReusesItsCopiesInOrder) {
    auto* manager = MakeManager({{"Coin", "Coin", 0}});
    std::vector<GameObject*> made;
    // The first request finds the queue empty, the later ones find an active head, so all three
    // create a copy.
    for (int i = 0; i < 3; ++i) made.push_back(Spawn(*manager));
    EXPECT_EQ(Objects(manager->GetObjectReferenceList("Coin")), made);
    for (auto* m : made) m->SetActive(false);

    // Each reuse moves the head to the tail, which brings up the next copy in creation order
    // without growing the pool.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Spawn(*manager), made[i]) << i;
    EXPECT_EQ(manager->GetObjectReferenceList("Coin").size(), 3u);
}

TEST_F(ResourceManagerTest, DestroyedCopiesAreDroppedWhenTheyReachTheHead) {
    auto* manager = MakeManager({{"Coin", "Coin", 3}});
    const auto initial = Objects(manager->GetObjectReferenceList("Coin"));
    engine::Destroy(initial[0]);
    // Destruction takes effect with the frame; the dead reference stays queued until the next
    // spawn meets it at the head.
    Frames(1, 0.02f);
    // The spawn drops the dead head, hands out initial[1] and leaves the queue as initial[2],
    // initial[1].
    EXPECT_EQ(Spawn(*manager), initial[1]);
    // One asked to be destroyed this frame is not handed out either.
    engine::Destroy(initial[2]);
    // No frame has run, so initial[2] still exists but is marked for destruction. It is dropped,
    // initial[1] behind it is active, and so a new copy is made.
    GameObject* next = Spawn(*manager);
    EXPECT_NE(next, initial[2]);
    Frames(1, 0.02f);
    // What remains is initial[1] and the new copy.
    EXPECT_EQ(manager->GetObjectReferenceList("Coin").size(), 2u);
}

TEST_F(ResourceManagerTest, UnknownTagsAreReportedAndGiveNothing) {
    auto* manager = MakeManager({{"Coin", "Coin", 1}});
    EXPECT_EQ(Spawn(*manager, "Nope"), nullptr);
    EXPECT_TRUE(log.Contains("Pool does not exist Nope"));
    EXPECT_EQ(log.Count(engine::LogType::Error), 0) << "an information line, as callers expect none";

    EXPECT_TRUE(manager->GetObjectReferenceList("Nope").empty());
    manager->UpdatePool("Nope", "Gem");
    // One error from the list request and one from UpdatePool; the spawn before them logged an
    // information line instead.
    EXPECT_EQ(log.Count(engine::LogType::Error), 2);
}

TEST_F(ResourceManagerTest, ADuplicateTagOrAnUnknownTemplateIsReported) {
    auto* manager = MakeManager({{"Coin", "Coin", 1}, {"Coin", "Gem", 2}, {"Ghost", "NoSuchTemplate", 2}});
    // At least one error each for the repeated tag and the missing template. The exact number is
    // left open because the Ghost pool asks for two copies.
    EXPECT_GE(log.Count(engine::LogType::Error), 2);
    const auto coins = manager->GetObjectReferenceList("Coin");
    ASSERT_EQ(coins.size(), 1u) << "the first pool of a tag wins";
    EXPECT_EQ(coins[0]->GetName(), "Coin");
    EXPECT_TRUE(manager->HasPool("Ghost"));
    // The pool exists but stays empty, so the spawn tries to grow it, fails on the template and
    // returns null.
    EXPECT_EQ(Spawn(*manager, "Ghost"), nullptr);
}

TEST_F(ResourceManagerTest, UpdatePoolReplacesTheCopiesButGrowthKeepsTheOriginalTemplate) {
    auto* manager = MakeManager({{"Coin", "Coin", 2}});
    const auto old = manager->GetObjectReferenceList("Coin");
    manager->UpdatePool("Coin", "Gem");
    Frames(1, 0.02f);
    for (const auto& o : old) EXPECT_FALSE(o) << "the old copies are destroyed";

    const auto gems = manager->GetObjectReferenceList("Coin");
    ASSERT_EQ(gems.size(), 2u);
    for (const auto& g : gems) {
        EXPECT_EQ(g->GetName(), "Gem");
        EXPECT_FALSE(g->ActiveSelf());
        // Unlike the copies made at the start, replacements are not moved to the manager's scene
        // and stay in the active one.
        EXPECT_EQ(g->scene(), otherScene) << "left where the engine made them";
    }
    // Uses up both gems, so the third spawn meets an active head and has to grow the pool, which
    // shows the template that growth uses.
    Spawn(*manager);
    Spawn(*manager);
    EXPECT_EQ(Spawn(*manager)->GetName(), "Coin");
}

TEST_F(ResourceManagerTest, PooledAnimationReturnsItselfAtTheEndOfItsBaseState) {
    auto controller = std::make_shared<engine::RuntimeAnimatorController>("Pop");
    controller->AddState("Idle", 1.f, true);
    // Lasts 0.5 s and fires its event at the very end. Idle is added first, so finding Pop after
    // the spawn shows that the effect started its named state itself.
    controller->AddState("Pop", 0.5f).AddEvent(0.5f, "OnAnimationCompleted");
    // The captured shared pointer keeps the controller alive for as long as the template is
    // registered.
    engine::Templates::Register("Teleport", [controller](GameObject& root) {
        auto* effect = root.AddComponent<ResourceManagedAnimatedObject>();
        effect->anim = Ref<engine::Animator>(root.AddComponent<engine::Animator>(controller));
        effect->BaseAnimationStateName = "Pop";
    });
    auto* manager = MakeManager({{"Teleport", "Teleport", 1}});

    GameObject* effect = Spawn(*manager, "Teleport");
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetComponent<engine::Animator>()->GetCurrentStateInfo().name, "Pop");
    // 0.4 s, still short of the event at 0.5 s; the next five frames reach 0.6 s and pass it.
    Frames(10, 0.04f);
    EXPECT_TRUE(effect->ActiveSelf());
    Frames(5, 0.04f);
    EXPECT_FALSE(effect->ActiveSelf());
    EXPECT_EQ(Spawn(*manager, "Teleport"), effect) << "reused once it has hidden itself";
    // A reused effect must start from the beginning; continuing from the finished state would
    // leave the time above zero.
    EXPECT_EQ(effect->GetComponent<engine::Animator>()->GetCurrentStateInfo().normalizedTime, 0.f);
}

TEST_F(ResourceManagerTest, PooledParticlesClearTheLastBurstAndPlayAgain) {
    engine::Templates::Register("Sparks", [](GameObject& root) {
        root.AddComponent<engine::ParticleSystem>();
        root.AddComponent<ResourceManagedParticleSystem>();
    });
    auto* manager = MakeManager({{"Sparks", "Sparks", 1}});
    GameObject* sparks = manager->GetObjectReferenceList("Sparks")[0].Get();
    auto* ps = sparks->GetComponent<engine::ParticleSystem>();
    // Emitted by hand on the inactive copy to stand for particles left over from an earlier use.
    ps->Emit(5);
    ASSERT_EQ(ps->ParticleCount(), 5);

    EXPECT_EQ(Spawn(*manager, "Sparks"), sparks);
    // Zero right after the spawn, before any frame, shows that the old burst was cleared and did
    // not just run out.
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_TRUE(ps->IsPlaying());
}

}  // namespace
}  // namespace progression::testing
