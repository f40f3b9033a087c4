// Grass rolls: the mower's per-kind cut counts and the rolls they drop, a roll's life on the
// ground and its pick-up, and a sale: the stagger, the dispatch on the drop-off's exact type and
// the cash-out through the top bar into the wallet.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/physics.h"
#include "engine/prefs/player_prefs.h"
#include "game/progression/currency_manager.h"
#include "game/screens/constant_canvas.h"
#include "game/screens/ui_canvas_manager.h"
#include "game/world/animal_grass_dropoff.h"
#include "game/world/drone_dropoff_controller.h"
#include "game/world/instant_collect_grass_roll.h"
#include "tests/game/world/grass_test_support.h"

namespace world_testing {
namespace {

using ::testing::ElementsAre;

// Two colours for two kinds of grass. The tests give the premium kind the higher block value,
// which places it second in the counter's list.
constexpr engine::Color kBasic{0.3f, 0.7f, 0.2f, 1.f};
constexpr engine::Color kPremium{0.8f, 0.8f, 0.2f, 1.f};

// The fixture puts together the parts of a sale: blocks to cut, a mower with trailer slots, a
// wallet, and a top bar. Tests add the wallet and the bar only where they need them, because their
// presence changes how a sale is paid.
class GrassRollTest : public GrassTest {
protected:
    void SetUp() override {
        GrassTest::SetUp();
        // The island's scale: a throw of 75 up comes down in under two seconds.
        engine::Physics::SetGravity({0.f, -100.f, 0.f});
    }

    // A block of the given colour and value, not part of any field.
    static ChopIndicator& Block(const engine::Color& color, float value,
                                engine::Vector3 at = {0.f, 1.f, 0.f}) {
        engine::GameObject* object = engine::GameObject::Create("Block");
        object->transform().SetPosition(at);
        auto* block = object->AddComponent<ChopIndicator>();
        block->Color = color;
        block->Value = value;
        return *block;
    }

    static engine::GameObject& Ground() {
        engine::GameObject* ground = engine::GameObject::Create("Ground");
        ground->SetLayer(3);
        ground->transform().SetPosition({0.f, -1.f, 0.f});
        // The box is 2 high and centred at y -1, so its top is at y 0. The expected resting height
        // of a roll is measured from there.
        ground->AddComponent<engine::BoxCollider>(engine::Vector3(400.f, 2.f, 400.f));
        return *ground;
    }

    // The mower with a pickup trigger tagged "Player" and `slots` trailer slots.
    PlayerController& Mower(int slots = 3) {
        PlayerController& mower = MakeMower();
        // Kinematic, so gravity does not pull the mower down in tests without a ground; it moves
        // only when a test moves it.
        mower.gameObject().AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        engine::GameObject* pickup = engine::GameObject::Create("Pickup");
        pickup->SetTag("Player");
        // Passing false keeps the local pose, so the trigger is centred on the mower and follows
        // it wherever it goes.
        pickup->transform().SetParent(&mower.transform(), false);
        pickup->AddComponent<engine::SphereCollider>(10.f)->SetIsTrigger(true);
        for (int i = 0; i < slots; ++i) {
            engine::GameObject* slot = engine::GameObject::Create("Slot");
            slot->transform().SetParent(&mower.transform(), false);
            // The slots stand 3 apart on x. Rolls are parented to them, so a settled roll is
            // checked by its local position and not by where the mower is.
            slot->transform().SetLocalPosition({static_cast<float>(i) * 3.f, 4.f, -6.f});
            mower.grassRollCollectedPosition.emplace_back(slot);
        }
        return mower;
    }

    CurrencyManager& Wallet() {
        return *engine::GameObject::Create("CurrencyManager")->AddComponent<CurrencyManager>();
    }

    // With the bar wired into the screens a sale is cashed out through it; without one the rolls
    // pay one by one, as a later test shows.
    ConstantCanvas& TopBar() {
        engine::GameObject* ui = engine::GameObject::Create("UICanvasManager");
        auto* screens = ui->AddComponent<UICanvasManager>();
        auto* bar = ui->AddComponent<ConstantCanvas>();
        screens->constantCanvas = bar;
        return *bar;
    }

    // `count` rolls worth `value` each, on the mower's trailer.
    std::vector<GrassRoll*> CarriedRolls(PlayerController& mower, GrassChopCounter& counter, int count,
                                         float value) {
        std::vector<GrassRoll*> rolls;
        for (int i = 0; i < count; ++i) {
            // A roll is worth five blocks, so the wanted value is divided by 5 first: 12.5 becomes
            // 2.5 per block, and the drop multiplies it back.
            GrassRoll* roll = counter.DropGrass({kBasic, 0, 0, value / 5.f}, engine::Vector3(0.f, 1.f, 0.f));
            // The roll is put on the trailer directly, without the pickup delay or a touch of the
            // trigger. The first in the returned list is the bottom of the load and the last is
            // the top.
            mower.TryCollectGrassRoll(roll, true, false);
            rolls.push_back(roll);
        }
        return rolls;
    }

    // Steps until the time is reached, rounding up to a whole step. The default of 0.125 is exact
    // in binary, so 3.0 seconds are exactly 24 steps; other step sizes can take one more.
    void RunSeconds(double seconds, float dt = 0.125f) {
        for (double t = 0.0; t < seconds; t += dt) runtime->Step(dt);
    }
};

TEST_F(GrassRollTest, EveryFifthCutOfAKindDropsARollWorthFiveOfItsBlocks) {
    PlayerController& mower = Mower();
    // The Step lets the mower start before its chop counter is asked for.
    Step();
    GrassChopCounter* counter = mower.ChopCounter();
    ASSERT_NE(counter, nullptr);
    ChopIndicator& basic = Block(kBasic, 2.5f, {10.f, 1.f, 50.f});
    ChopIndicator& premium = Block(kPremium, 5.f);

    std::vector<int> droppedAt;
    for (int cut = 1; cut <= 10; ++cut) {
        const int before = GrassRoll::NumGrassOnGround;
        counter->CountCut(basic);
        // With one shared count the fifth cut would fall on the third pass (2 + 2 + 1) and a roll
        // would drop there; separate counts drop at 5 and 10.
        if (cut <= 3) counter->CountCut(premium);  // other kinds do not advance the basic count
        if (GrassRoll::NumGrassOnGround > before) droppedAt.push_back(cut);
    }
    EXPECT_THAT(droppedAt, ElementsAre(5, 10));
    std::vector<GrassRoll*> rolls = engine::FindObjectsOfType<GrassRoll>();
    ASSERT_EQ(rolls.size(), 2u);
    for (GrassRoll* roll : rolls) {
        // Five blocks of 2.5 make 12.5. The value comes from the basic kind alone, although
        // premium blocks were cut in between.
        EXPECT_FLOAT_EQ(roll->RollValue, 12.5f);
        EXPECT_EQ(roll->RollQuantity, 5);
        EXPECT_EQ(roll->GrassColor, kBasic);
        EXPECT_EQ(roll->GrassIndex, 0) << "the cheaper kind comes first";
        // 20 above the block where it was cut.
        EXPECT_EQ(roll->transform().Position(), engine::Vector3(10.f, 21.f, 50.f));
    }
    // The list is ordered by value, so premium, worth 5, follows basic, worth 2.5. Its three cuts
    // are counted although they dropped nothing.
    ASSERT_EQ(counter->AllGrass().size(), 2u);
    EXPECT_EQ(counter->AllGrass()[1].Color, kPremium);
    EXPECT_EQ(counter->AllGrass()[1].Index, 1);
    EXPECT_EQ(counter->AllGrass()[1].Number, 3);

    // The ship moving on starts every count again.
    PlayerShipControl::OnMovementStatusChanged.Invoke(Status::Leaving);
    // Checked without a Step: the counts are cleared while the event is being handled.
    EXPECT_TRUE(counter->AllGrass().empty());
}

TEST_F(GrassRollTest, ABlockThatMayNotDropStillCountsAndZeroCutsNeverDrop) {
    PlayerController& mower = Mower();
    Step();
    GrassChopCounter* counter = mower.ChopCounter();
    ChopIndicator& block = Block(kBasic, 1.f);
    // The fifth cut reaches the threshold but the block forbids the drop, so the number goes to 5
    // while nothing lands on the ground.
    block.CanDropGrassRolls = false;
    for (int i = 0; i < 5; ++i) counter->CountCut(block);
    EXPECT_EQ(GrassRoll::NumGrassOnGround, 0);
    EXPECT_EQ(counter->AllGrass()[0].Number, 5);

    // Zero switches dropping off rather than meaning a roll at each cut, even for a block that
    // allows it.
    counter->numCutsBeforeDroppingGrassRoll = 0;
    block.CanDropGrassRolls = true;
    for (int i = 0; i < 10; ++i) counter->CountCut(block);
    EXPECT_EQ(GrassRoll::NumGrassOnGround, 0);
}

TEST_F(GrassRollTest, AThrownRollSettlesOnTheGroundAndIsPickedUpOnceItsDelayHasPassed) {
    Ground();
    PlayerController& mower = Mower();
    // The pickup trigger has a radius of 10, so from here it cannot take the roll while the roll
    // is still falling.
    mower.transform().SetPosition({200.f, 0.f, 200.f});  // far away at first
    Step();
    // Set before the drop, which applies the scale to the new roll. The resting height scales with
    // it: 2.2 * 0.5 = 1.1 above the ground's top at 0.
    GrassChopCounter::GrassRollGlobalScaler = 0.5f;
    GrassRoll* roll = mower.ChopCounter()->DropGrass({kBasic, 0, 0, 1.f}, engine::Vector3(0.f, 1.f, 0.f));
    ASSERT_NE(roll, nullptr);
    EXPECT_EQ(roll->transform().LocalScale(), engine::Vector3(0.5f));
    EXPECT_EQ(GrassRoll::NumGrassOnGround, 1);
    // The delay may differ between rolls, so the test checks its range and later waits longer than
    // its upper end of 2 seconds.
    EXPECT_GE(roll->PickupDelay(), 1.f);
    EXPECT_LE(roll->PickupDelay(), 2.f);
    EXPECT_FLOAT_EQ(roll->YPositionMin(), 2.2f * 0.5f)
        << "the ground's top plus the roll's largest half size";

    // Long enough both for the throw to come down and for the longest pickup delay to pass.
    RunSeconds(3.0);
    ASSERT_TRUE(roll->rigidbody);
    EXPECT_TRUE(roll->rigidbody->IsKinematic());
    const engine::Vector3 lying = roll->transform().Position();
    // The roll is stopped once it is found at or below the limit, and a step of 0.125 s can carry
    // it past. It may therefore lie anywhere above -1.9 and up to 1.1, but must not sink further.
    EXPECT_LE(lying.y, roll->YPositionMin());
    EXPECT_GT(lying.y, roll->YPositionMin() - 3.f);
    EXPECT_FALSE(roll->HasCollected);

    // The mower drives up to it: collected at the next check.
    mower.GetComponent<engine::Rigidbody>()->MovePosition({lying.x, 0.f, lying.z});
    RunSeconds(0.5);
    EXPECT_TRUE(roll->HasCollected);
    EXPECT_EQ(mower.CurrentCount(), 1);
    EXPECT_EQ(GrassRoll::NumGrassOnGround, 0);
    EXPECT_EQ(roll->transform().Parent(), &mower.grassRollCollectedPosition[0]->transform());
    // The physics components are gone by the next frame, so the test steps once before looking for
    // them.
    Step();
    EXPECT_FALSE(roll->rigidbody) << "a carried roll costs no physics";
    EXPECT_TRUE(roll->gameObject().GetComponentsInChildren<engine::Collider>(true).empty());
    // The collected roll takes time to travel to its slot; after two seconds it must sit exactly
    // on the slot's origin.
    RunSeconds(2.0);
    EXPECT_EQ(roll->transform().LocalPosition(), engine::Vec3::zero) << "first slot, bottom layer";
}

TEST_F(GrassRollTest, LooseRollsGoWhenTheShipMovesOrTheyFallOffTheIsland) {
    PlayerController& mower = Mower();
    Step();
    GrassChopCounter* counter = mower.ChopCounter();
    // Ref turns false once its object is destroyed, which lets the test ask whether a roll still
    // exists. A raw pointer could not answer that.
    engine::Ref<GrassRoll> loose(counter->DropGrass({kBasic, 0, 0, 1.f}, engine::Vector3(0.f, 1.f, 0.f)));
    engine::Ref<GrassRoll> carried(counter->DropGrass({kBasic, 0, 0, 1.f}, engine::Vector3(0.f, 1.f, 0.f)));
    mower.TryCollectGrassRoll(carried.Get(), true, false);
    // Idle is sent first to show that a status change alone does not clear the rolls; Leaving
    // does, and it spares those on the trailer.
    PlayerShipControl::OnMovementStatusChanged.Invoke(Status::Idle);
    Step();
    EXPECT_TRUE(loose);
    PlayerShipControl::OnMovementStatusChanged.Invoke(Status::Leaving);
    Step();
    EXPECT_FALSE(loose);
    EXPECT_TRUE(carried);

    // No ground under this one, and far from the mower's magnet: it falls until it is lost.
    engine::Ref<GrassRoll> falling(
        counter->DropGrass({kBasic, 0, 0, 1.f}, engine::Vector3(5000.f, 1.f, 0.f)));
    // With gravity at 100, four seconds are enough for the throw to turn into a long fall.
    RunSeconds(4.0);
    EXPECT_FALSE(falling);
}

TEST_F(GrassRollTest, AShredderSaleStaggersTheRollsFromTheTopAndPaysTheWholeSaleByTheLastRoll) {
    PlayerController& mower = Mower();
    CurrencyManager& wallet = Wallet();
    TopBar();
    engine::GameObject* shredderObject = engine::GameObject::Create("Shredder");
    shredderObject->transform().SetPosition({50.f, 0.f, 0.f});
    auto* shredder = shredderObject->AddComponent<ShredderDropoff>();
    engine::GameObject* target = engine::GameObject::Create("Target");
    target->transform().SetParent(&shredderObject->transform(), false);
    target->transform().SetLocalPosition({0.f, 5.f, 0.f});
    // The target is set before the Step that starts the shredder.
    shredder->targetTransform = target;
    Step();
    std::vector<GrassRoll*> rolls = CarriedRolls(mower, *mower.ChopCounter(), 10, 12.5f);
    runtime->Step(0.005f);

    // The mower counts as empty at once, though the rolls leave one after another over the next
    // quarter of a second.
    EXPECT_EQ(mower.EmptyContainer(*shredder), 10);
    EXPECT_EQ(mower.CurrentCount(), 0);
    // Roll i of 10 (from the top) leaves after 0.025 s x i.
    std::vector<double> leftAt(10, -1.0);
    for (double t = 0.0; t < 0.3; t += 0.005) {
        runtime->Step(0.005f);
        for (size_t i = 0; i < rolls.size(); ++i)
            if (leftAt[i] < 0.0 && rolls[i] && rolls[i]->transform().Parent() == &shredderObject->transform())
                leftAt[i] = t;
    }
    for (size_t i = 0; i < rolls.size(); ++i) {
        // The load empties from the top: rolls[9] has index 1 and leaves after 0.025 s with a
        // percent of 0.1, while rolls[0] has index 10 and leaves after 0.25 s with 1.0.
        const int index = 10 - static_cast<int>(i);  // the last carried is the top
        // The tolerance of 0.011 is about two samples, which allows for t being read before the
        // step's time is added.
        EXPECT_NEAR(leftAt[i], 0.025 * index, 0.011) << "roll " << index;
        EXPECT_FLOAT_EQ(rolls[i]->ThisPercent(), static_cast<float>(index) / 10.f);
    }
    RunSeconds(1.0, 0.05f);
    // Ten rolls of 12.5 make 125, and the same sum must reach the stored preferences.
    EXPECT_FLOAT_EQ(wallet.Cash, 125.f);
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("Cash", 0.f), 125.f) << "stored at the sale's last roll";
    EXPECT_TRUE(ShredderDropoff::HasDeposited());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("HasMadeDeposit", 0), 1);
    EXPECT_GT(shredder->ShreddingDuration(), 0.f);
    EXPECT_TRUE(engine::FindObjectsOfType<GrassRoll>().empty()) << "sold rolls are gone";
}

TEST_F(GrassRollTest, AHundredRollSaleStaggersByAHundredthOfASecond) {
    PlayerController& mower = Mower();
    Step();
    // With 100 rolls the gap shrinks from 0.025 s to 0.01 s, so the sale lasts 1 second instead of
    // 2.5.
    std::vector<GrassRoll*> rolls = CarriedRolls(mower, *mower.ChopCounter(), 100, 1.f);
    auto* shredder = engine::GameObject::Create("Shredder")->AddComponent<ShredderDropoff>();
    // The sale runs on its own; the bottom roll leaves last, at a whole second.
    mower.EmptyContainer(*shredder);
    // The front of the list is the bottom roll, number 100 of 100; the back is the top roll, 1 /
    // 100.
    EXPECT_FLOAT_EQ(rolls.front()->ThisPercent(), 1.f);
    EXPECT_FLOAT_EQ(rolls.back()->ThisPercent(), 0.01f);
    // 0.01f is slightly below 0.01, so this takes 99 steps and ends at about 0.99 s, just before
    // the bottom roll is due. The next call ends at about 1.1 s.
    RunSeconds(0.98, 0.01f);
    EXPECT_TRUE(engine::Ref<GrassRoll>(rolls.front()));
    RunSeconds(0.1, 0.01f);
    EXPECT_TRUE(engine::FindObjectsOfType<GrassRoll>().empty());
}

TEST_F(GrassRollTest, WithoutATopBarEachRollPaysItsOwnValue) {
    PlayerController& mower = Mower();
    CurrencyManager& wallet = Wallet();
    auto* shredder = engine::GameObject::Create("Shredder")->AddComponent<ShredderDropoff>();
    Step();
    CarriedRolls(mower, *mower.ChopCounter(), 3, 10.f);
    mower.EmptyContainer(*shredder);
    RunSeconds(1.0);
    // Three rolls of 10, each paid by itself, give the same total that a cash-out through the bar
    // would.
    EXPECT_FLOAT_EQ(wallet.Cash, 30.f);
}

TEST_F(GrassRollTest, AnimalsTakeTheirRollsUnpaidAndCelebrateASecondAfterTheLastArrives) {
    PlayerController& mower = Mower();
    CurrencyManager& wallet = Wallet();
    // The bar and wallet are present, so the cash staying at 0 comes from the animals not paying
    // and not from a missing way to pay.
    TopBar();
    engine::GameObject* pen = engine::GameObject::Create("Animals");
    auto* animals = pen->AddComponent<AnimalGrassDropoff>();
    animals->maxDropoff = 3;
    for (int i = 0; i < 2; ++i) {
        engine::GameObject* slot = engine::GameObject::Create("Slot");
        slot->transform().SetParent(&pen->transform(), false);
        animals->grassRollCollectedPosition.emplace_back(slot);
    }
    int completed = 0;
    engine::Subscription done = animals->OnCompleted.Subscribe([&](AnimalGrassDropoff*) { ++completed; });
    // The animals record the wanted number when they start. MaxStart keeps it at 3 after
    // maxDropoff is counted down below.
    Steps(3);
    ASSERT_EQ(animals->MaxStart(), 3);
    std::vector<GrassRoll*> rolls = CarriedRolls(mower, *mower.ChopCounter(), 4, 5.f);

    // What the animals' trigger does: hand over, then count the wanted rolls down by the rolls
    // the mower held (never below 0), before the first of them arrives.
    EXPECT_EQ(mower.EmptyContainer(*animals), 4);
    // max(3 - 4, 0) gives 0 while three rolls are still on their way, so the animals cannot rely
    // on this value to know when they are full.
    animals->maxDropoff = std::max(animals->maxDropoff - 4, 0);
    EXPECT_EQ(mower.CurrentCount(), 1) << "the animals take only what they want";
    // Half a second is enough for the rolls to arrive but not for the celebration, which waits
    // another second. The two checks of completed lie on either side of that moment.
    RunSeconds(0.5);
    EXPECT_EQ(animals->NumHeld(), 3);
    EXPECT_FLOAT_EQ(wallet.Cash, 0.f);
    EXPECT_EQ(completed, 0);
    RunSeconds(1.0);
    EXPECT_EQ(completed, 1);
    RunSeconds(2.0);
    // Third roll: slot 0 again, one layer up.
    ASSERT_EQ(animals->AllHeldGrassRolls().size(), 3u);
    // Slots are filled in turn: index 2 with two slots gives 2 % 2 = slot 0 and 2 / 2 = layer 1,
    // whose offset is the -1.87 on x.
    GrassRoll* third = animals->AllHeldGrassRolls()[2].Get();
    EXPECT_EQ(third->transform().Parent(), &animals->grassRollCollectedPosition[0]->transform());
    EXPECT_NEAR(third->transform().LocalPosition().x, -1.87f, 1e-4f);
    EXPECT_FALSE(animals->TryCollectGrassRoll(*rolls[0]).accepted) << "the animals hold all they wanted";
}

TEST_F(GrassRollTest, TheDronePaysEachRollAtOnceThenHandsThemToTheShredderUnpaid) {
    PlayerController& mower = Mower();
    CurrencyManager& wallet = Wallet();
    engine::GameObject::Create("Shredder")->AddComponent<ShredderDropoff>();
    engine::GameObject* droneObject = engine::GameObject::Create("Drone");
    droneObject->transform().SetPosition({-300.f, 40.f, 100.f});
    auto* drone = droneObject->AddComponent<DroneDropoffController>();
    drone->maxDropoff = 2;
    drone->movementSpeed = 1.f;
    engine::GameObject* slot = engine::GameObject::Create("Slot");
    slot->transform().SetParent(&droneObject->transform(), false);
    // A single slot, so the drone's second roll is stacked on the first.
    drone->grassRollCollectedPosition.emplace_back(slot);
    Step();
    CarriedRolls(mower, *mower.ChopCounter(), 2, 10.f);

    drone->IsMoving = true;
    mower.EmptyContainer(*drone);
    RunSeconds(0.25);
    EXPECT_EQ(drone->CurrentCount(), 2);
    // The payment of 2 * 10 comes on taking the rolls, before the shredder has seen them, so
    // HasDeposited must still be false.
    EXPECT_FLOAT_EQ(wallet.Cash, 20.f) << "paid as the drone takes them";
    EXPECT_FALSE(ShredderDropoff::HasDeposited());

    // Once the last roll has settled on its slot (1.5 s): out (1 s), level off, hand over, back.
    RunSeconds(2.4);
    EXPECT_NEAR(droneObject->transform().Position().x, 50.f, 1e-3f);
    RunSeconds(3.0);
    EXPECT_TRUE(ShredderDropoff::HasDeposited());
    // The shredder registers the deposit but must add no cash, since these rolls were paid for
    // when the drone took them.
    EXPECT_FLOAT_EQ(wallet.Cash, 20.f) << "not paid twice";
    EXPECT_EQ(drone->CurrentCount(), 0);
    EXPECT_FALSE(drone->IsMoving);
    EXPECT_NEAR(droneObject->transform().Position().x, -300.f, 1e-3f);
}

// A drop-off of no known type.
class Compost : public GrassDropoff {};

TEST_F(GrassRollTest, ADropOffOfAnotherTypeReceivesNothing) {
    PlayerController& mower = Mower();
    CurrencyManager& wallet = Wallet();
    auto* compost = engine::GameObject::Create("Compost")->AddComponent<Compost>();
    Step();
    std::vector<GrassRoll*> rolls = CarriedRolls(mower, *mower.ChopCounter(), 2, 10.f);
    mower.EmptyContainer(*compost);
    RunSeconds(1.0);
    EXPECT_FLOAT_EQ(wallet.Cash, 0.f);
    // The sale still ran its stagger and gave the bottom roll its percent, 2 / 2 = 1, but no
    // branch matched the type, so the roll was neither paid nor destroyed.
    EXPECT_TRUE(engine::Ref<GrassRoll>(rolls[0]));
    EXPECT_FLOAT_EQ(rolls[0]->ThisPercent(), 1.f);
}

TEST_F(GrassRollTest, AnInstantRollPutsItselfOnTheTrailer) {
    PlayerController& mower = Mower();
    Step();
    // The template supplies the body and trigger next to the component, so the roll comes complete
    // from Instantiate, like an ordinary one.
    engine::Templates::Register("InstantRoll", [](engine::GameObject& root) {
        root.AddComponent<engine::Rigidbody>();
        root.AddComponent<engine::SphereCollider>(3.f)->SetIsTrigger(true);
        root.AddComponent<InstantCollectGrassRoll>();
    });
    engine::GameObject* object =
        engine::Templates::Instantiate("InstantRoll", {0.f, 50.f, 0.f}, engine::Quat::identity);
    auto* roll = object->GetComponent<InstantCollectGrassRoll>();
    Step();
    // One Step is enough: the roll collects itself, without a pickup delay and though it stands 50
    // above the mower, outside the pickup radius of 10.
    EXPECT_EQ(mower.CurrentCount(), 1);
    EXPECT_TRUE(roll->HasCollected);
    RunSeconds(2.5);
    EXPECT_EQ(roll->transform().Parent(), &mower.grassRollCollectedPosition[0]->transform());
    EXPECT_NEAR(glm::length(roll->transform().LocalPosition()), 0.f, 1e-4f);
}

}  // namespace
}  // namespace world_testing
