// The trailer: the capacity from its upgrade, the full state and its popup, refusing the next
// roll, slots and stack layers, handing the top rolls over to a drop-off with a cap, the capacity
// bar's shares (with a capacity of 0 guarded) and the infinite-capacity power-up.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/progression/powerup_details.h"
#include "game/screens/chop_indicator_bar.h"
#include "game/screens/in_game_canvas.h"
#include "game/screens/ui_canvas_manager.h"
#include "game/world/grass_dropoff.h"
#include "game/world/grass_section_type.h"
#include "tests/game/world/mower_test_support.h"

namespace mower_testing {
namespace {

using PowerUpType = PlayerController::PowerUpType;
constexpr float kLayer = 1.87f;

// Builds a small animator controller that declares the parameters a test needs. Bools and triggers
// come from the caller, MovementSpeed is added to each controller, and a single looping Idle state
// gives the animator something to play.
std::shared_ptr<const engine::RuntimeAnimatorController> Controller(
    std::initializer_list<const char*> bools, std::initializer_list<const char*> triggers = {}) {
    auto c = std::make_shared<engine::RuntimeAnimatorController>("Test");
    for (const char* b : bools) c->AddParameter(b, engine::AnimatorControllerParameterType::Bool);
    for (const char* t : triggers) c->AddParameter(t, engine::AnimatorControllerParameterType::Trigger);
    c->AddParameter("MovementSpeed", engine::AnimatorControllerParameterType::Float);
    c->AddState("Idle", 1.f, true);
    return c;
}

// Fixture for the trailer. The constructor builds the in-game screen and its capacity bar, Hauling
// then builds the mower at a chosen upgrade level, and Collect feeds it rolls. Each test compares
// what the player reports with what the bar, the trailer's animator and the popup queue show.
// Hauling has to run before Collect, because until then `mower` is just a default-constructed
// member.
class TrailerTest : public MowerTest {
protected:
    TrailerTest() {
        // The mower is not built here, since its capacity depends on the level each test passes to
        // Hauling. The screen and the bar do exist by then, so the mower's first frame can already
        // write to them.
        RegisterRoll();
        // The in-game screen with its capacity bar.
        auto* screens = engine::GameObject::Create("UICanvasManager")->AddComponent<UICanvasManager>();
        screen = engine::GameObject::Create("InGameCanvas")->AddComponent<InGameCanvas>();
        // The animator gets an Activate trigger here, while the bar's own animator gets a
        // FullActive bool and the trailer's an IsFull bool.
        screen->grassFull = screen->gameObject().AddComponent<engine::Animator>(Controller({}, {"Activate"}));
        engine::GameObject* barObject = engine::GameObject::Create("Bar");
        bar = barObject->AddComponent<ChopIndicatorBar>();
        auto slider = [](const char* name) {
            return engine::GameObject::Create(name)->AddComponent<engine::ui::Slider>();
        };
        bar->sliderBarNormal = slider("Normal");
        bar->sliderBarPremium = slider("Premium");
        bar->sliderBarPremium2 = slider("Premium2");
        bar->capacityIndicatorText = engine::GameObject::Create("Text")->AddComponent<engine::ui::Text>();
        bar->anim = barObject->AddComponent<engine::Animator>(Controller({"FullActive"}));
        screen->chopIndicatorBar = bar;
        screens->allCanvases.emplace_back(screen);
    }

    // A mower with three trailer slots and a capacity upgrade (base 10, 10 per level) at `level`.
    Mower& Hauling(int level, const std::function<void(Mower&)>& more = {}) {
        mower = MakeMower({0.f, 0.f, 0.f}, [&](Mower& m) {
            m.player->capacityUpgrade = Upgrade(UpgradeManager::UpgradeType::Capacity, level);
            for (int i = 0; i < 3; ++i) {
                engine::GameObject* slot = engine::GameObject::Create("Slot" + std::to_string(i));
                slot->transform().SetParent(&m.root->transform(), false);
                slots.push_back(slot);
                // The order of these three entries is the order in which rolls fill the slots, and
                // SlotOf reports positions in the same order.
                m.player->grassRollCollectedPosition.emplace_back(slot);
            }
            engine::GameObject* trailer = engine::GameObject::Create("Trailer");
            m.player->trailerAnimator = trailer->AddComponent<engine::Animator>(Controller({"IsFull"}));
            auto details = std::make_shared<PowerupDetails>();
            details->powerUpType = PowerUpType::InfiniteCapacity;
            m.player->allPowerupDetails = {details};
            // The test's own changes come last, so they can override anything set above, such as
            // the base value of the capacity upgrade.
            if (more) more(m);
        });
        Frames(1);
        return mower;
    }

    // Makes a new roll and offers it to the trailer without forcing it. The roll goes into `rolls`
    // whether or not it is accepted, so after a refusal rolls.back() is the refused roll.
    GrassRollTarget Collect(uint8_t index = 0, const engine::Color& colour = engine::Colors::green) {
        GrassRoll* roll = MakeRoll(index, colour);
        rolls.push_back(roll);
        return mower.player->TryCollectGrassRoll(roll, false, true);
    }
    void CollectMany(int count, uint8_t index = 0) {
        // A failed ASSERT in a helper returns from the helper alone, so the calling test carries
        // on with fewer rolls. The message tells which roll was refused.
        for (int i = 0; i < count; ++i) ASSERT_TRUE(Collect(index).accepted) << "roll " << i + 1;
    }
    // Gives the index of the trailer slot a target points to, or -1 when it points to a slot made
    // by the test itself or to none.
    int SlotOf(const GrassRollTarget& target) const {
        for (size_t i = 0; i < slots.size(); ++i)
            if (target.slot.Get() == slots[i]) return static_cast<int>(i);
        return -1;
    }
    // Counts the Full popups still waiting in the queue. One that has been shown no longer counts,
    // so this must be read before frames let the queue drain.
    size_t QueuedFullPopups() const {
        size_t n = 0;
        for (InGameCanvas::TextPopup p : screen->PopupQueue()) n += p == InGameCanvas::TextPopup::Full;
        return n;
    }

    InGameCanvas* screen = nullptr;
    ChopIndicatorBar* bar = nullptr;
    std::vector<engine::GameObject*> slots;
    std::vector<GrassRoll*> rolls;
    Mower mower;
};

TEST_F(TrailerTest, CapacityIsTenPlusTenPerLevelAndTheFortiethRollFillsTheTrailer) {
    // Level 3 gives 10 + 3 * 10 = 40 places.
    Hauling(3);
    EXPECT_EQ(mower.player->MaxCount(), 40);
    EXPECT_EQ(bar->capacityIndicatorText->GetText(), "0/40");
    // Stops one short of the capacity, so that each sign of a full trailer is seen to be off at 39
    // and on at 40.
    CollectMany(39);
    EXPECT_FALSE(mower.player->trailerAnimator->GetBool("IsFull"));
    EXPECT_EQ(QueuedFullPopups(), 0u);
    EXPECT_FALSE(bar->IsFull());

    ASSERT_TRUE(Collect().accepted);
    EXPECT_EQ(mower.player->CurrentCount(), 40);
    EXPECT_TRUE(mower.player->trailerAnimator->GetBool("IsFull"));
    EXPECT_TRUE(bar->IsFull());
    EXPECT_EQ(QueuedFullPopups(), 1u);
    EXPECT_EQ(bar->capacityIndicatorText->GetText(), "40/40");
    EXPECT_FALSE(mower.player->DoesHaveRoomForRoll());

    // The next roll stays where it is.
    const GrassRollTarget refused = Collect();
    // A refusal hands back a target with no slot and leaves HasCollected false. That is why the
    // very same roll can be offered again below, this time by force.
    EXPECT_FALSE(refused.accepted);
    EXPECT_FALSE(refused.slot);
    EXPECT_FALSE(rolls.back()->HasCollected);
    EXPECT_EQ(mower.player->CurrentCount(), 40);
    // A forced roll (the farm's claim) goes on past the capacity without a second popup.
    EXPECT_TRUE(mower.player->TryCollectGrassRoll(rolls.back(), true, true).accepted);
    EXPECT_EQ(mower.player->CurrentCount(), 41);
    EXPECT_EQ(QueuedFullPopups(), 1u);
    // A frame is 0.02 s by default, so this is 1.2 s, enough for the queue to hand its popup to
    // the screen.
    Frames(60);
    EXPECT_TRUE(screen->PopupQueue().empty()) << "the popup has been shown";
}

TEST_F(TrailerTest, ACapacityUpgradeMakesRoomAgain) {
    Hauling(0);
    CollectMany(10);
    EXPECT_FALSE(Collect().accepted);
    // The bar's text and the room for rolls are checked right after the upgrade with no frame in
    // between, so both have to follow the upgrade at once.
    ASSERT_TRUE(mower.player->capacityUpgrade->DoUpgrade(true));
    EXPECT_EQ(mower.player->MaxCount(), 20);
    EXPECT_EQ(bar->capacityIndicatorText->GetText(), "10/20");
    EXPECT_TRUE(Collect().accepted);
}

// With n rolls already held, the next one goes to slot n % 3 on layer n / 3. The seventh roll has
// n = 6, which gives slot 0 and layer 2, so its yOffset is 2 * 1.87 = 3.74.
TEST_F(TrailerTest, RollsFillTheSlotsLayerByLayer) {
    Hauling(3);
    struct Expect {
        int slot;
        float y;
    };
    const Expect expected[] = {{0, 0.f},    {1, 0.f},    {2, 0.f},       {0, kLayer},
                               {1, kLayer}, {2, kLayer}, {0, 2 * kLayer}};
    for (const Expect& e : expected) {
        const GrassRollTarget t = Collect();
        ASSERT_TRUE(t.accepted);
        EXPECT_EQ(SlotOf(t), e.slot);
        EXPECT_NEAR(t.yOffset, e.y, 1e-5f);
    }
    EXPECT_TRUE(rolls.front()->HasCollected);
}

TEST_F(TrailerTest, AVehicleThatDoesNotStackPutsEveryRollOnItsSlot) {
    Hauling(3, [](Mower& m) { m.player->DoStackRolls = false; });
    // Seven rolls on three slots would reach layer 2 if they stacked, so an offset of 0 for each
    // of them shows that the flag is obeyed.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Collect().yOffset, 0.f);
}

TEST_F(TrailerTest, TheVehicleSlotsComeFirstThenTheSlotsKeptForAKind) {
    const engine::Color gold{1.f, 0.8f, 0.f, 1.f};
    engine::GameObject* kept = nullptr;
    Hauling(3, [&](Mower& m) {
        auto kind = std::make_shared<GrassSectionType>();
        // The gold rolls below are made in this same colour, while the default roll is green and
        // finds no kept slot.
        kind->referenceColor = gold;
        kept = engine::GameObject::Create("GoldSlot");
        // The last value is the number of rolls held in the kept slots. It starts at 0, picks the
        // layer of the next roll of this kind, and is read back below as NumIndexHeld.
        m.player->grassRollCollectedPositionOverrideSorted.push_back({kind, {kept}, 0});
    });
    // A gold roll takes its kind's slot, a layer higher each time; others take the default slots.
    EXPECT_EQ(Collect(1, gold).slot.Get(), kept);
    const GrassRollTarget second = Collect(1, gold);
    EXPECT_EQ(second.slot.Get(), kept);
    EXPECT_NEAR(second.yOffset, kLayer, 1e-5f);
    // The default slots count every roll in the trailer, including the two gold ones in the kept
    // slot. This is the third roll, so n = 2 and it lands on slot 2, not on slot 0.
    EXPECT_EQ(SlotOf(Collect()), 2) << "the third roll of the trailer";
    EXPECT_EQ(mower.player->grassRollCollectedPositionOverrideSorted[0].NumIndexHeld, 2);

    engine::GameObject* vehicleSlot = engine::GameObject::Create("VehicleSlot");
    // These slots win over both the kept slot and the trailer's own. The layer comes from the
    // whole trailer's count over this list's length: with three rolls held and one slot, 3 / 1 = 3
    // layers, or 5.61.
    mower.player->GrassRollCollectedPositionsOverride = {vehicleSlot};
    const GrassRollTarget onVehicle = Collect(1, gold);
    EXPECT_EQ(onVehicle.slot.Get(), vehicleSlot);
    EXPECT_NEAR(onVehicle.yOffset, 3 * kLayer, 1e-5f);  // the fourth roll, one slot
}

TEST_F(TrailerTest, AHandOverCapTakesOnlyTheTopRolls) {
    Hauling(3);
    CollectMany(7);
    std::vector<int> counts;
    auto subscription = mower.player->OnNumRollsHeldChanged.Subscribe([&](int n) { counts.push_back(n); });
    auto* dropoff = engine::GameObject::Create("Dropoff")->AddComponent<GrassDropoff>();
    dropoff->maxDropoff = 3;
    // The return value is the number of rolls held before the hand-over, not the number handed
    // over: 7 comes back although the cap lets 3 go.
    EXPECT_EQ(mower.player->EmptyContainer(*dropoff), 7);
    EXPECT_EQ(mower.player->CurrentCount(), 4);
    // Listeners hear of the change once per hand-over, with the final count, and not once for each
    // roll that leaves.
    EXPECT_EQ(counts, std::vector<int>{4});
    EXPECT_EQ(mower.player->NumDropoffs(), 1);
    // The top roll (the last collected) goes first; the bottom of the three ends the sale.
    EXPECT_EQ(rolls[6]->Dropoff(), dropoff);
    // The percent is a roll's place in the hand-over over the number handed over: the first of
    // three gets 1/3 and the last gets 1. A value of 1 therefore marks the end of the sale.
    EXPECT_NEAR(rolls[6]->ThisPercent(), 1.f / 3.f, 1e-6f);
    EXPECT_NEAR(rolls[4]->ThisPercent(), 1.f, 1e-6f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rolls[static_cast<size_t>(i)]->Dropoff(), nullptr) << "roll " << i + 1 << " stays";
        // The rolls that stay keep their order from the bottom up, so the next hand-over again
        // starts with the one collected last.
        EXPECT_EQ(mower.player->AllHeldGrassRolls()[static_cast<size_t>(i)].Get(),
                  rolls[static_cast<size_t>(i)]);
    }
    EXPECT_NEAR(bar->DisplayedPercent(), 4.f / 40.f, 1e-6f);

    // With the largest int as the cap nothing holds rolls back, and the four that were left go in
    // one call.
    dropoff->maxDropoff = std::numeric_limits<int>::max();
    EXPECT_EQ(mower.player->EmptyContainer(*dropoff), 4);
    EXPECT_EQ(mower.player->CurrentCount(), 0);
}

TEST_F(TrailerTest, EmptyingAFullTrailerClearsTheFullStateAndItsCutCount) {
    Hauling(0);
    CollectMany(10);
    // Queues the arrow by hand, so that emptying the trailer has one to take away.
    screen->AddArrowTargetToQueue(InGameCanvas::ArrowTarget::Full);
    auto* dropoff = engine::GameObject::Create("Dropoff")->AddComponent<GrassDropoff>();
    EXPECT_EQ(mower.player->EmptyContainer(*dropoff), 10);
    EXPECT_FALSE(mower.player->trailerAnimator->GetBool("IsFull"));
    EXPECT_TRUE(screen->CurrentArrowTargets().empty()) << "the way to the shredder is no longer shown";
    EXPECT_EQ(mower.player->NumChopsSinceFull(), 0);
}

TEST_F(TrailerTest, ARollDestroyedWhileCarriedIsDroppedWithoutASale) {
    Hauling(3);
    CollectMany(3);
    // Destroys the top roll while the player still holds it. The hand-over still reports 3 and
    // skips the dead entry, and the bottom roll still gets the closing share of 1, so the sale can
    // end.
    engine::DestroyImmediate(&rolls[2]->gameObject());
    auto* dropoff = engine::GameObject::Create("Dropoff")->AddComponent<GrassDropoff>();
    EXPECT_EQ(mower.player->EmptyContainer(*dropoff), 3);
    EXPECT_EQ(mower.player->CurrentCount(), 0);
    EXPECT_NEAR(rolls[0]->ThisPercent(), 1.f, 1e-6f);
}

TEST_F(TrailerTest, TheBarShowsEachKindsShareWithASliverWhenEmpty) {
    Hauling(1);  // capacity 20
    // Each slider shows (share + 0.019) / 0.981. An empty trailer gives 0.019 / 0.981, about
    // 0.019, which keeps a thin sliver visible.
    EXPECT_NEAR(bar->sliderBarNormal->Value(), 0.019f / 0.981f, 1e-6f);
    EXPECT_NEAR(bar->sliderBarPremium2->Value(), 0.019f / 0.981f, 1e-6f);
    CollectMany(5, 0);
    CollectMany(3, 1);
    // The sliders are cumulative and lie over each other. Normal shows kind 0, 5 / 20 = 0.25;
    // Premium shows kinds 0 and 1 together, 8 / 20 = 0.4; Premium2 shows all three kinds.
    EXPECT_NEAR(bar->sliderBarNormal->Value(), (0.25f + 0.019f) / 0.981f, 1e-5f);  // about 0.274
    EXPECT_NEAR(bar->sliderBarPremium->Value(), (0.4f + 0.019f) / 0.981f, 1e-5f);  // about 0.427
    CollectMany(2, 99);  // rolls of trees and rocks count as basic grass
    EXPECT_NEAR(bar->sliderBarNormal->Value(), (0.35f + 0.019f) / 0.981f, 1e-5f);
    CollectMany(2, 2);
    // All 12 rolls count here: 7 basic, 3 of kind 1 and 2 of kind 2, so 12 / 20 = 0.6 and the
    // slider stands at about 0.631.
    EXPECT_NEAR(bar->sliderBarPremium2->Value(), (0.6f + 0.019f) / 0.981f, 1e-5f);
    EXPECT_EQ(bar->capacityIndicatorText->GetText(), "12/20");
}

TEST_F(TrailerTest, ACapacityOfZeroIsFullAtOnceAndNeverDividesByZero) {
    // At level 0 the capacity is just the base value, so a base of 0 gives a capacity of 0.
    Hauling(0, [](Mower& m) { m.player->capacityUpgrade->displayValueBase = 0; });
    EXPECT_EQ(mower.player->MaxCount(), 0);
    EXPECT_FALSE(Collect().accepted);
    EXPECT_TRUE(std::isfinite(bar->DisplayedPercent()));
    // Forcing a roll in makes the count 1 over a capacity of 0. A plain division would give
    // infinity, but the bar has to show exactly 1, a full bar.
    EXPECT_TRUE(mower.player->TryCollectGrassRoll(MakeRoll(), true, false).accepted);
    EXPECT_TRUE(std::isfinite(bar->DisplayedPercent()));
    EXPECT_FLOAT_EQ(bar->DisplayedPercent(), 1.f);
    EXPECT_EQ(bar->capacityIndicatorText->GetText(), "1/0");
}

TEST_F(TrailerTest, InfiniteCapacityTakesEveryRollAndTheFullStateReturnsWhenItEnds) {
    Hauling(0);
    CollectMany(10);
    // The trailer is full when the power-up starts, so the full state has to clear although none
    // of the 10 rolls has left.
    mower.player->ActivatePowerup(PowerUpType::InfiniteCapacity, 1.f);
    EXPECT_TRUE(bar->IsInfinite());
    EXPECT_FALSE(mower.player->trailerAnimator->GetBool("IsFull"));
    CollectMany(5);
    EXPECT_EQ(mower.player->CurrentCount(), 15);
    Frames(60);  // the second runs out
    EXPECT_FALSE(bar->IsInfinite());
    // The trailer took 15 rolls against a capacity of 10, so the full state returns as soon as the
    // power-up ends, without a new roll to set it off.
    EXPECT_TRUE(mower.player->trailerAnimator->GetBool("IsFull"));
    EXPECT_FALSE(Collect().accepted);
}

}  // namespace
}  // namespace mower_testing
