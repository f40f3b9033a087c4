// The drop-offs the mower drives into: the shredder (its guide cues, the bonus island's closed
// shredder and its warning, the first sale ever, the end of a sale) and the animals of the bonus
// area (the wanted count, the stack, the completion, the eating).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/physics/physics.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/paint_decal.h"
#include "engine/render/paint_hitter.h"
#include "engine/render/paintable_texture.h"
#include "engine/render/particle_system.h"
#include "engine/ui/text.h"
#include "game/progression/currency_manager.h"
#include "game/progression/upgrade_information.h"
#include "game/screens/constant_canvas.h"
#include "game/screens/in_game_canvas.h"
#include "game/screens/ui_canvas_manager.h"
#include "game/world/activatable_rv_level.h"
#include "game/world/animal_grass_dropoff.h"
#include "tests/game/world/grass_test_support.h"

namespace world_testing {
namespace {

// The fixture assembles a mower, a shredder, animals, screens and a wallet from bare objects, and
// the tests drive them by stepping the runtime. Rolls are made by the mower's chop counter and
// collected by the mower, then handed over by a trigger call, by emptying the container or
// directly to the animals. Counts that change on hand-over are checked at once, while payment and
// arrival are checked after time has run, because the rolls need time to land. One test leaves out
// the manual trigger call and lets the physics find the contact.
constexpr engine::Color kBasic{0.3f, 0.7f, 0.2f, 1.f};

// Builds an animator with one state and no transitions. The parameters drive nothing here, so a
// test reads back just what the game code set.
std::shared_ptr<const engine::RuntimeAnimatorController> Controller(
    std::initializer_list<const char*> bools, std::initializer_list<const char*> triggers = {}) {
    auto c = std::make_shared<engine::RuntimeAnimatorController>("Test");
    for (const char* name : bools) c->AddParameter(name, engine::AnimatorControllerParameterType::Bool);
    for (const char* name : triggers) c->AddParameter(name, engine::AnimatorControllerParameterType::Trigger);
    c->AddState("Idle", 1.f, true);
    return c;
}

class DropoffTest : public GrassTest {
protected:
    void SetUp() override {
        GrassTest::SetUp();
        engine::Physics::SetGravity({0.f, -100.f, 0.f});
    }

    // The mower with its pickup trigger (tagged "Player", as authored) and three trailer slots.
    PlayerController& Mower() {
        PlayerController& mower = MakeMower();
        // Kinematic, so the strong gravity of the fixture does not pull the mower down. The
        // driving test moves the mower through this body.
        mower.gameObject().AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        pickupCollider = AddPickup(mower);
        AddTrailerSlots(mower);
        return mower;
    }

    // Once created, the wallet is also reached through CurrencyManager::Instance, so tests that do
    // not need the reference can ignore the result.
    CurrencyManager& Wallet() {
        return *engine::GameObject::Create("CurrencyManager")->AddComponent<CurrencyManager>();
    }

    // The screen registry with the top bar and the in-game screen with its warning banner.
    InGameCanvas& Screens() {
        engine::GameObject* ui = engine::GameObject::Create("UICanvasManager");
        auto* screens = ui->AddComponent<UICanvasManager>();
        screens->constantCanvas = ui->AddComponent<ConstantCanvas>();
        auto* screen = engine::GameObject::Create("InGameCanvas")->AddComponent<InGameCanvas>();
        screen->warningNotificationAnim =
            engine::GameObject::Create("Warning")->AddComponent<engine::Animator>(Controller({"Active"}));
        // The in-game screen sits on its own object and has to be entered in the registry's list
        // by hand.
        screens->allCanvases.emplace_back(screen);
        return *screen;
    }

    // A shredder like the islands' own: mouth, grass cloud, two cues, arrows and its animator.
    ShredderDropoff& Shredder() {
        engine::GameObject* object = engine::GameObject::Create("Shredder");
        object->transform().SetPosition({50.f, 0.f, 0.f});
        auto* shredder = object->AddComponent<ShredderDropoff>();
        engine::GameObject* mouth = engine::GameObject::Create("Mouth");
        mouth->transform().SetParent(&object->transform(), false);
        mouth->transform().SetLocalPosition({0.f, 10.f, 0.f});
        shredder->targetTransform = mouth;
        shredder->grassEmitter = engine::GameObject::Create("Cloud")->AddComponent<engine::ParticleSystem>();
        for (int i = 0; i < 2; ++i) {
            auto* cue = engine::GameObject::Create("Cue")->AddComponent<engine::ParticleSystem>();
            // The cues start switched off, like the arrows below, so a test that finds them on
            // knows that the shredder did it.
            cue->emission.enabled = false;
            shredder->canLeaveSystem.emplace_back(cue);
        }
        engine::GameObject* arrows = engine::GameObject::Create("Arrows");
        arrows->SetActive(false);
        shredder->arrowsSystemParent = arrows;
        shredder->anim = object->AddComponent<engine::Animator>(Controller({"Shredding"}));
        return *shredder;
    }

    // Animals wanting `wanted` rolls, with `slots` stacking slots and their counter.
    AnimalGrassDropoff& Animals(int wanted, int slots = 3) {
        engine::GameObject* pen = engine::GameObject::Create("Animals");
        pen->transform().SetPosition({-50.f, 0.f, 0.f});
        auto* animals = pen->AddComponent<AnimalGrassDropoff>();
        // The number still wanted, not a fixed limit: it goes down as rolls are sent. The original
        // figure stays available through MaxStart, which the counter text needs for its second
        // half.
        animals->maxDropoff = wanted;
        for (int i = 0; i < slots; ++i) {
            engine::GameObject* slot = engine::GameObject::Create("Slot");
            slot->transform().SetParent(&pen->transform(), false);
            animals->grassRollCollectedPosition.emplace_back(slot);
        }
        animals->totalNumberText = engine::GameObject::Create("Counter")->AddComponent<engine::ui::Text>();
        animals->anim = pen->AddComponent<engine::Animator>(Controller({}, {"Scaler"}));
        animals->animalAnim =
            engine::GameObject::Create("Animal")->AddComponent<engine::Animator>(Controller({"Eating"}));
        return *animals;
    }

    // The returned pointers own nothing. A roll that the animals eat is destroyed, so a test that
    // looks at rolls afterwards has to hold them through engine::Ref.
    std::vector<GrassRoll*> CarriedRolls(PlayerController& mower, int count, float value = 5.f) {
        std::vector<GrassRoll*> rolls;
        for (int i = 0; i < count; ++i) {
            GrassRoll* roll =
                mower.ChopCounter()->DropGrass({kBasic, 0, 0, value / 5.f}, engine::Vector3(0.f, 1.f, 0.f));
            mower.TryCollectGrassRoll(roll, true, false);
            rolls.push_back(roll);
        }
        return rolls;
    }

    // The default step of 0.125 is exact in binary, so times add up without drift: 1.875 s is 15
    // steps. The small margin guards other step sizes against an extra step.
    void RunSeconds(double seconds, float dt = 0.125f) {
        for (double t = 0.0; t < seconds - 1e-9; t += dt) runtime->Step(dt);
    }

    // The area is not passed to the shredder; the shredder finds it by itself. The tests create it
    // first, so it is there when the shredder starts.
    static ActivatableRVLevel& BonusArea(bool shredderOpen) {
        auto* area = engine::GameObject::Create("Bonus Area")->AddComponent<ActivatableRVLevel>();
        area->isShredderActive = shredderOpen;
        return *area;
    }

    static bool CuesOn(const ShredderDropoff& shredder) {
        bool on = shredder.arrowsSystemParent->ActiveSelf();
        // Arrows and particle cues must agree. A mismatch fails the test here, so callers can
        // treat the result as the state of all of them.
        for (const auto& cue : shredder.canLeaveSystem) EXPECT_EQ(cue->emission.enabled, on);
        return on;
    }

    engine::SphereCollider* pickupCollider = nullptr;
};

TEST_F(DropoffTest, TheGuideCuesFollowTheRollsTheMowerCarriesOnceTheMowerExists) {
    ShredderDropoff& shredder = Shredder();
    Steps(2);  // the island comes before the mower
    PlayerController& mower = Mower();
    Steps(2);
    // No step runs between picking up the rolls and the checks, nor after the emptying, so the
    // cues must react to the mower's changes at once.
    std::vector<GrassRoll*> rolls = CarriedRolls(mower, 2);
    EXPECT_TRUE(shredder.IsShredderActive());
    EXPECT_TRUE(CuesOn(shredder));
    mower.EmptyContainer(shredder);
    EXPECT_FALSE(shredder.IsShredderActive());
    EXPECT_FALSE(CuesOn(shredder));
}

TEST_F(DropoffTest, ABonusAreaKeepsTheCuesOffUntilItOpensTheShredderOrIsCompleted) {
    ActivatableRVLevel& area = BonusArea(false);
    ShredderDropoff& shredder = Shredder();
    PlayerController& mower = Mower();
    Steps(2);
    CarriedRolls(mower, 1);
    EXPECT_FALSE(CuesOn(shredder));
    area.IsLevelCompleted = true;
    // The flag is only assigned, so another roll is picked up to make the shredder look at the
    // area again.
    CarriedRolls(mower, 1);
    EXPECT_TRUE(CuesOn(shredder));
    area.IsLevelCompleted = false;
    area.isShredderActive = true;
    // Even with the shredder open, an empty mower gets no cues: both conditions have to hold.
    mower.EmptyContainer(shredder);
    EXPECT_FALSE(CuesOn(shredder));
}

TEST_F(DropoffTest, AtAClosedBonusShredderAMowerWithRollsIsWarnedAndKeepsThem) {
    InGameCanvas& screen = Screens();
    BonusArea(false);
    ShredderDropoff& shredder = Shredder();
    PlayerController& mower = Mower();
    Steps(2);
    engine::Animator* banner = screen.warningNotificationAnim.Get();

    // Without rolls: no warning, and nothing is handed over.
    shredder.OnTriggerEnter(*pickupCollider);
    EXPECT_FALSE(banner->GetBool("Active"));
    EXPECT_EQ(mower.NumDropoffs(), 1) << "an empty visit empties nothing";

    CarriedRolls(mower, 3);
    shredder.OnTriggerEnter(*pickupCollider);
    EXPECT_EQ(mower.CurrentCount(), 3);
    // The refused visit leaves the count as it was, so it does not count as an emptying.
    EXPECT_EQ(mower.NumDropoffs(), 1);
    EXPECT_TRUE(banner->GetBool("Active"));
    // The warning is bracketed by 15 and then 17 steps of 0.125 s: still shown at 1.875 s, gone at
    // 2.125 s.
    RunSeconds(1.875);
    EXPECT_TRUE(banner->GetBool("Active"));
    RunSeconds(0.25);
    EXPECT_FALSE(banner->GetBool("Active")) << "the banner goes 2 s later";
    // A refused visit must not be recorded as a sale, or the player would lose the first-sale
    // guidance without having sold anything.
    EXPECT_FALSE(ShredderDropoff::HasDeposited());

    // Something that is not the mower does nothing at all.
    engine::GameObject* stray = engine::GameObject::Create("Stray");
    shredder.OnTriggerEnter(*stray->AddComponent<engine::SphereCollider>(1.f));
    EXPECT_EQ(mower.CurrentCount(), 3);
}

TEST_F(DropoffTest, TheFirstSaleEverIsStoredAndEndsTheArrowToTheShredder) {
    InGameCanvas& screen = Screens();
    CurrencyManager& wallet = Wallet();
    ShredderDropoff& shredder = Shredder();
    PlayerController& mower = Mower();
    Steps(2);
    CarriedRolls(mower, 3, 10.f);
    // Before any sale a full mower is shown the way to the shredder. The screen is set back to
    // empty afterwards, so the second call below is a new event and not a leftover.
    screen.OnFull();
    EXPECT_THAT(screen.CurrentArrowTargets(), ::testing::Contains(InGameCanvas::ArrowTarget::Full));
    screen.OnEmpty();

    shredder.OnTriggerEnter(*pickupCollider);
    EXPECT_EQ(mower.CurrentCount(), 0);
    RunSeconds(1.0);
    EXPECT_FLOAT_EQ(wallet.Cash, 30.f);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("HasMadeDeposit", 0), 1);
    // Dropping the cached answer forces the next question to go to the stored preference, which
    // proves that the sale was saved and not just remembered in memory.
    ShredderDropoff::ForgetCachedDeposit();  // a later launch reads it back
    EXPECT_TRUE(ShredderDropoff::HasDeposited());
    screen.OnFull();
    EXPECT_THAT(screen.CurrentArrowTargets(),
                ::testing::Not(::testing::Contains(InGameCanvas::ArrowTarget::Full)));

    // The last roll landed about 0.5 s in; "Shredding" lasts 2 s past it.
    EXPECT_TRUE(shredder.anim->GetBool("Shredding"));
    // With the last landing near 0.5 s the flag should fall near 2.5 s. The two checks fall at
    // 2.25 s and 2.75 s, one on each side.
    RunSeconds(1.25);
    EXPECT_TRUE(shredder.anim->GetBool("Shredding"));
    RunSeconds(0.5);
    EXPECT_FALSE(shredder.anim->GetBool("Shredding"));
}

TEST_F(DropoffTest, TheLastRollOfASaleRunsTheBladeBalancing) {
    // An island whose grass is stronger than the blade, and a player who cannot pay for it: the
    // blade's surcharge drops by the shortfall when the sale ends.
    GrassSectionController* field = MakeField(4, {Kind(1.f, 5.f)});
    Screens();
    Wallet();
    ShredderDropoff& shredder = Shredder();
    PlayerController& mower = Mower();
    auto blade = std::make_shared<UpgradeInformation>(UpgradeManager::UpgradeType::Blade);
    blade->SetCurrentLevel(0);
    mower.bladeUpgrade = blade;
    Steps(3);
    // The balancing compares the blade with the island's grass, so the test stops here if the
    // field has not produced any.
    ASSERT_TRUE(field->HasSpawnedBlocks());
    // The surcharge starts high so that there is something to take off. Only the direction of the
    // change is checked, not its size.
    UpgradeInformation::DebugSetCAdder(500.f);
    CarriedRolls(mower, 2, 1.f);
    mower.EmptyContainer(shredder);
    // At 0.25 s the sale is still running and the surcharge must be untouched. The further second
    // is ample for the last roll to land.
    RunSeconds(0.25);
    EXPECT_FLOAT_EQ(UpgradeInformation::CAdder(), 500.f) << "not before the sale's end";
    RunSeconds(1.0);
    EXPECT_LT(UpgradeInformation::CAdder(), 500.f);
}

TEST_F(DropoffTest, TheMowerDrivingIntoAnIslandsShredderSellsItsRolls) {
    dir.Write("content/islands/islands.json", R"({"islands": ["one"]})");
    dir.Write("content/islands/one.json", R"({"dock": {"x": 0},
        "shredder": {"position": [-35, 0, 10], "size": [14, 12, 10]}})");
    IslandCatalog catalog = IslandCatalog::Load(dir.path() / "content" / "islands");
    // Registering turns each loaded island into a template, which is what makes the name
    // "Island/one" available on the next line.
    catalog.RegisterTemplates();
    engine::GameObject* island = engine::Templates::Instantiate("Island/one");
    ASSERT_NE(island, nullptr);
    auto* shredder = island->GetComponentInChildren<ShredderDropoff>();
    ASSERT_NE(shredder, nullptr);
    CurrencyManager& wallet = Wallet();
    PlayerController& mower = Mower();
    mower.transform().SetPosition({0.f, 0.f, 8.f});  // just off the bridge
    Steps(2);
    CarriedRolls(mower, 3, 10.f);
    EXPECT_TRUE(shredder->IsShredderActive());

    // Driving left along the strip between the bridge and the grass.
    auto* body = mower.GetComponent<engine::Rigidbody>();
    for (int i = 0; i < 40 && mower.CurrentCount() > 0; ++i) {
        // The mower is moved through its body, one unit per step, so that the physics meets the
        // trigger on the way. Nothing calls the shredder by hand in this test.
        body->MovePosition(mower.transform().Position() + engine::Vector3(-1.f, 0.f, 0.f));
        runtime->Step(0.02f);
    }
    EXPECT_EQ(mower.CurrentCount(), 0);
    // The loop ends as soon as the rolls are gone. The shredder stands at x = -35, so a mower
    // still to the right of -20 has sold them from a distance of more than 15 units.
    EXPECT_GT(mower.transform().Position().x, -20.f) << "sold before its body reaches the shredder's";
    RunSeconds(1.0);
    EXPECT_FLOAT_EQ(wallet.Cash, 30.f);
    EXPECT_TRUE(shredder->anim->GetBool("Shredding"));
}

TEST_F(DropoffTest, AnimalsWantingTenTakeSevenThenThreeOfFiveAndCompleteASecondAfterTheFirstOfThoseArrives) {
    Wallet();
    AnimalGrassDropoff& animals = Animals(10);
    PlayerController& mower = Mower();
    int completed = 0;
    double completedAt = -1.0;
    engine::Subscription done = animals.OnCompleted.Subscribe([&](AnimalGrassDropoff*) {
        ++completed;
        completedAt = runtime->GetTime().time;
    });
    Steps(3);
    ASSERT_EQ(animals.MaxStart(), 10);
    EXPECT_EQ(animals.totalNumberText->GetText(), "0/10");

    CarriedRolls(mower, 7);
    animals.OnTriggerEnter(*pickupCollider);
    // The wanted number drops on sending, 10 - 7 = 3, before any roll has arrived. That is what
    // keeps a second contact from sending more rolls than are wanted.
    EXPECT_EQ(animals.maxDropoff, 3);
    EXPECT_EQ(mower.CurrentCount(), 0);
    RunSeconds(1.0);
    EXPECT_EQ(animals.NumHeld(), 7);
    EXPECT_EQ(animals.totalNumberText->GetText(), "7/10");
    // Two more seconds pass with three rolls still missing, so the completion cannot come from
    // time alone.
    RunSeconds(2.0);
    EXPECT_EQ(completed, 0);

    CarriedRolls(mower, 5);
    animals.OnTriggerEnter(*pickupCollider);
    animals.OnTriggerEnter(*pickupCollider);  // another of the mower's colliders: nothing more
    EXPECT_EQ(animals.maxDropoff, 0);
    EXPECT_EQ(mower.CurrentCount(), 2) << "only the three wanted are sent";
    double firstArrived = -1.0;
    for (int i = 0; i < 300 && completed == 0; ++i) {
        runtime->Step(0.005f);
        // Seven rolls are already there, so a count above 7 marks the arrival of the first roll of
        // the second load. The one-second wait is measured from that moment.
        if (firstArrived < 0.0 && animals.NumHeld() > 7) firstArrived = runtime->GetTime().time;
    }
    ASSERT_EQ(completed, 1);
    // Both times are read at steps of 0.005 s, so the tolerance allows for about two steps.
    EXPECT_NEAR(completedAt - firstArrived, 1.0, 0.011);
    EXPECT_EQ(animals.totalNumberText->GetText(), "10/10");
    EXPECT_FLOAT_EQ(CurrencyManager::Instance->Cash, 0.f) << "the animals pay nothing";

    RunSeconds(3.0);
    animals.OnTriggerEnter(*pickupCollider);
    EXPECT_EQ(mower.CurrentCount(), 2) << "satisfied animals take nothing";
    EXPECT_EQ(completed, 1);
}

TEST_F(DropoffTest, SevenRollsOnThreeSlotsPutTheSeventhOnTheFirstSlotTwoLayersUp) {
    AnimalGrassDropoff& animals = Animals(7);
    PlayerController& mower = Mower();
    Steps(3);
    std::vector<GrassRoll*> rolls = CarriedRolls(mower, 7);
    GrassRollTarget target;
    // No time runs in this loop, so the slot must follow from the number of rolls accepted, not
    // landed. The seventh has index 6: slot 6 % 3 = 0, layer 6 / 3 = 2.
    for (int i = 0; i < 7; ++i) target = animals.TryCollectGrassRoll(*rolls[static_cast<size_t>(i)]);
    ASSERT_TRUE(target.accepted);
    EXPECT_EQ(target.slot.Get(), animals.grassRollCollectedPosition[0].Get());
    EXPECT_FLOAT_EQ(target.yOffset, 2.f * 1.87f);
}

TEST_F(DropoffTest, EatingTwelveRollsTakesThreeBitesAQuarterSecondApart) {
    AnimalGrassDropoff& animals = Animals(12);
    PlayerController& mower = Mower();
    Steps(3);
    std::vector<GrassRoll*> rolls = CarriedRolls(mower, 12);
    for (GrassRoll* roll : rolls) animals.TryCollectGrassRoll(*roll);
    // Taken before the meal, because these references can tell whether a roll is gone while the
    // raw pointers cannot.
    engine::Ref<GrassRoll> top(rolls.back());
    engine::Ref<GrassRoll> bottom(rolls.front());

    // A bite takes up to five rolls, so twelve go 12, 7, 2, 0. The first bite happens inside the
    // call itself, before any step.
    engine::Task<> eating = animals.EatAllRolls();
    EXPECT_EQ(animals.AllHeldGrassRolls().size(), 7u) << "the first bite at once, from the top";
    EXPECT_TRUE(animals.animalAnim->GetBool("Eating"));
    runtime->Step(0.01f);
    EXPECT_FALSE(top);
    EXPECT_TRUE(bottom);
    std::vector<size_t> left;
    for (int i = 0; i < 80; ++i) {
        runtime->Step(0.01f);
        // Only changes are noted, so 80 steps shrink to the list of sizes seen. The 0.8 s cover
        // the bites at about 0.25 s and 0.5 s.
        if (left.empty() || left.back() != animals.AllHeldGrassRolls().size())
            left.push_back(animals.AllHeldGrassRolls().size());
    }
    EXPECT_THAT(left, ::testing::ElementsAre(7u, 2u, 0u));
    EXPECT_TRUE(eating.IsDone());
    EXPECT_FALSE(bottom);
    EXPECT_TRUE(animals.animalAnim->GetBool("Eating"));
    // At this point about 0.8 s have passed and the last bite was near 0.5 s, so the flag is due
    // to fall at about 1 s, within this run.
    RunSeconds(0.5, 0.05f);
    EXPECT_FALSE(animals.animalAnim->GetBool("Eating")) << "half a second after the last bite";
}

TEST_F(DropoffTest, EatingAnEmptyStackEndsAtOnce) {
    AnimalGrassDropoff& animals = Animals(3);
    Steps(3);
    // With nothing to eat the task must finish inside the call. A caller waiting for it would
    // otherwise lose time on an empty stack.
    engine::Task<> eating = animals.EatAllRolls();
    EXPECT_TRUE(eating.IsDone());
}

TEST_F(DropoffTest, TheAnimalsPaintTheGroundAroundThemOnceWhenTheyStart) {
    auto* ground = engine::GameObject::Create("Ground Paint")->AddComponent<engine::PaintableTexture>();
    ASSERT_TRUE(ground->Configure({-100.f, -50.f}, {100.f, 100.f}, 50, 50));
    AnimalGrassDropoff& animals = Animals(3);
    engine::GameObject* paint = engine::GameObject::Create("Paint");
    paint->transform().SetParent(&animals.transform(), false);
    auto* hitter = paint->AddComponent<engine::PaintHitter>();
    hitter->radius = 10.f;
    // The painter and the decal both start disabled, so the animals have to trigger the painting
    // themselves, and both must be disabled again afterwards.
    hitter->SetEnabled(false);
    auto* decal = paint->AddComponent<engine::PaintDecal>();
    decal->SetEnabled(false);
    animals.hitNearby = hitter;
    animals.decal = decal;
    Steps(3);
    // The lookup result is dereferenced without a check, which requires the animals to stand
    // within the ground. Their place at x = -50, z = 0 lies inside the configured area.
    const glm::ivec2 centre = *ground->WorldToTexel(animals.transform().Position());
    EXPECT_GT(ground->Mask()->GetPixel(centre.x, centre.y).a, 0.5f);
    EXPECT_FALSE(hitter->Enabled());
    EXPECT_FALSE(decal->Enabled());
}

}  // namespace
}  // namespace world_testing
