// The delivery drone and its zone: the legs' length by speed level, the slots and layers, the
// zone's power display, the hand-over while the power-up runs (never while the drone flies), the
// popup offered once per visit, the ship taking a flying drone away.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/ui/text.h"
#include "game/progression/ad_manager.h"
#include "game/progression/currency_manager.h"
#include "game/progression/powerup_details.h"
#include "game/progression/upgrade_information.h"
#include "game/world/buildings_hud.h"
#include "game/world/drone_dropoff_controller.h"
#include "game/world/drone_target_zone_controller.h"
#include "game/world/in_game_hud.h"
#include "tests/game/world/grass_test_support.h"

namespace world_testing {
namespace {

// Each test builds the zone, the drone under it, a mower and, where needed, a shredder from bare
// objects, then steps the runtime and reads the results. A mower is given rolls, its pickup
// collider is passed to the zone's trigger by hand, and the following steps let the zone either
// load the drone or ask the HUD for the popup. The recording HUD and the overlay stub are
// registered as hooks in SetUp and removed in TearDown. The power-up and its duration are static
// state, so a test sets them before the steps that depend on them.
constexpr engine::Color kBasic{0.3f, 0.7f, 0.2f, 1.f};

// Records the popup's openings and closings.
class RecordingHud : public NullBuildingsHud {
public:
    // A request to close only raises its count and leaves the callback of the last opening in
    // place, so a test can still run that callback afterwards.
    void TrySetDroneCanvasActivationStatus(bool status, std::function<void()> callback) override {
        (status ? opened : closed) += 1;
        if (status) last = std::move(callback);
    }
    void ActivateDroneTimer(PowerUp&, PlayerController*) override { ++timers; }

    int opened = 0;
    int closed = 0;
    int timers = 0;
    // Empty until the first opening. Calling it before then would throw std::bad_function_call, so
    // a test checks that the popup has opened first.
    std::function<void()> last;
};

// `overlay` stands for another open popup.
class OverlayHud : public NullInGameHud {
public:
    bool HasOverlay() override { return overlay; }
    bool overlay = false;
};

class DroneTest : public GrassTest {
protected:
    void SetUp() override {
        GrassTest::SetUp();
        engine::Physics::SetGravity({0.f, -100.f, 0.f});
        // The duration is static and one test changes it to 90, so each test starts again from
        // 120.
        ADManager::DroneActivationDuration = 120.f;
        hudOwner = engine::GameObject::Create("Screens");
        BuildingsHudHook::Register(*hudOwner, hud);
        InGameHudHook::Register(*hudOwner, screen);
    }
    void TearDown() override {
        // The hooks were given references to members of this fixture, so they are taken out while
        // those members and the owner object still exist, before the base class tears down the
        // world.
        BuildingsHudHook::Unregister(*hudOwner);
        InGameHudHook::Unregister(*hudOwner);
        GrassTest::TearDown();
    }

    static std::shared_ptr<UpgradeInformation> Upgrade(UpgradeManager::UpgradeType type, int level, int max) {
        auto upgrade = std::make_shared<UpgradeInformation>(type);
        upgrade->maxLevel = max;
        upgrade->SetCurrentLevel(level);
        return upgrade;
    }

    // A drone under its zone, with `slots` slots, carrying at most `capacity` rolls and flying each
    // leg in 1 s; the zone's trigger is entered by hand.
    DroneTargetZoneController& Zone(int slots = 3, int capacity = 20) {
        engine::GameObject* object = engine::GameObject::Create("DroneZone");
        // The object stays inactive while its collider, text, animator and child drone are wired
        // up. Activating it at the end means the components come to life with their references
        // already filled in.
        object->SetActive(false);
        auto* zone = object->AddComponent<DroneTargetZoneController>();
        zone->collider = object->AddComponent<engine::BoxCollider>(engine::Vec3::one);
        zone->finalColliderScale = {30.f, 20.f, 30.f};
        zone->cuttingPowerText = engine::GameObject::Create("Power")->AddComponent<engine::ui::Text>();
        auto c = std::make_shared<engine::RuntimeAnimatorController>("Sign");
        c->AddParameter("Active", engine::AnimatorControllerParameterType::Bool);
        c->AddState("Idle", 1.f, true);
        zone->upgradeAnim = engine::GameObject::Create("Sign")->AddComponent<engine::Animator>(c);
        engine::GameObject* droneObject = engine::GameObject::Create("Drone");
        droneObject->transform().SetParent(&object->transform(), false);
        droneObject->transform().SetLocalPosition({0.f, 30.f, 0.f});
        auto* drone = droneObject->AddComponent<DroneDropoffController>();
        drone->capacityUpgrade = Upgrade(UpgradeManager::UpgradeType::DroneCapacity, 0, 10);
        // At level 0 the upgrade's value is its base alone, so setting the base sets the capacity
        // directly.
        drone->capacityUpgrade->displayValueBase = static_cast<uint32_t>(capacity);
        // Level 7 of 7 is the fastest setting, which gives the one-second leg that the timings in
        // the flight tests count on.
        drone->movementSpeedUpgrade = Upgrade(UpgradeManager::UpgradeType::DroneSpeed, 7, 7);
        for (int i = 0; i < slots; ++i) {
            engine::GameObject* slot = engine::GameObject::Create("Slot");
            slot->transform().SetParent(&droneObject->transform(), false);
            drone->grassRollCollectedPosition.emplace_back(slot);
        }
        object->SetActive(true);
        return *zone;
    }

    // Also stores the pickup collider in the fixture. The tests hand that collider to the zone's
    // trigger methods, so this has to run before any of them is called.
    PlayerController& Mower() {
        PlayerController& mower = MakeMower();
        pickupCollider = AddPickup(mower);
        AddTrailerSlots(mower);
        return mower;
    }

    // The last field of the dropped grass is a multiple of the standard value 5. A value of 10 is
    // passed as 2, and four such rolls pay 40 in all.
    void CarriedRolls(PlayerController& mower, int count, float value = 5.f) {
        for (int i = 0; i < count; ++i)
            mower.TryCollectGrassRoll(
                mower.ChopCounter()->DropGrass({kBasic, 0, 0, value / 5.f}, engine::Vector3(0.f, 1.f, 0.f)),
                true, false);
    }

    static ShredderDropoff& Shredder() {
        engine::GameObject* object = engine::GameObject::Create("Shredder");
        object->transform().SetPosition({200.f, 0.f, 0.f});
        auto* shredder = object->AddComponent<ShredderDropoff>();
        engine::GameObject* mouth = engine::GameObject::Create("Mouth");
        mouth->transform().SetParent(&object->transform(), false);
        shredder->targetTransform = mouth;
        return *shredder;
    }

    // Puts a fresh power-up into the zone's static slot and starts it for 120 s, far longer than
    // any flight here, so it does not run out in the middle of a test.
    static void StartDronePowerup() {
        auto details = std::make_shared<PowerupDetails>();
        details->powerUpType = PowerUpType::Drone;
        DroneTargetZoneController::dronePowerup = std::make_unique<PowerUp>(details);
        DroneTargetZoneController::dronePowerup->Activate(120.f);
    }

    void RunSeconds(double seconds, float dt = 0.125f) {
        // The small margin keeps rounding in the sum from adding an extra step. With the default
        // step of 0.125, half a second is exactly four steps.
        for (double t = 0.0; t < seconds - 1e-9; t += dt) runtime->Step(dt);
    }

    RecordingHud hud;
    OverlayHud screen;
    engine::GameObject* hudOwner = nullptr;
    engine::SphereCollider* pickupCollider = nullptr;
};

// The time falls in a straight line from 8 s to 1 s: 8 - 7 * level / max, so level 3 of 7 gives 8
// - 3 = 5. A maximum of 0 has no fraction to take and must give the slowest time.
TEST_F(DroneTest, ALegTakesEightSecondsAtLevelZeroOneAtTheTopAndFiveAtThreeOfSeven) {
    auto* object = engine::GameObject::Create("Drone");
    auto* d = object->AddComponent<DroneDropoffController>();
    struct Case {
        int level, max;
        float seconds;
    } cases[] = {{0, 7, 8.f}, {7, 7, 1.f}, {3, 7, 5.f}, {0, 0, 8.f}};
    for (const Case& c : cases) {
        d->movementSpeedUpgrade = Upgrade(UpgradeManager::UpgradeType::DroneSpeed, c.level, c.max);
        // The handler is called directly, so the new time is expected at once, with no step of the
        // runtime.
        d->OnMovementSpeedUpgraded(c.level);
        EXPECT_FLOAT_EQ(d->movementSpeed, c.seconds) << c.level << " of " << c.max;
    }
}

// Roll i goes to slot i % 3 in layer i / 3, and each layer is 1.87 higher. Roll 6 therefore lies
// on slot 0 in layer 2, at 3.74.
TEST_F(DroneTest, SevenRollsOnThreeSlotsStackInLayersAndTheNextIsRefusedAtCapacity) {
    auto* d = engine::GameObject::Create("Drone")->AddComponent<DroneDropoffController>();
    for (int i = 0; i < 3; ++i)
        d->grassRollCollectedPosition.emplace_back(engine::GameObject::Create("Slot"));
    d->maxDropoff = 7;
    PlayerController& mower = Mower();
    // One roll more than the drone holds. The drone is asked directly, and the mower's own list
    // keeps all eight, so index 7 is still valid for the refusals below.
    CarriedRolls(mower, 8);
    const float heights[] = {0.f, 0.f, 0.f, 1.87f, 1.87f, 1.87f, 3.74f};
    for (int i = 0; i < 7; ++i) {
        const GrassRollTarget target =
            d->TryCollectGrassRoll(*mower.AllHeldGrassRolls()[static_cast<size_t>(i)]);
        EXPECT_TRUE(target.accepted) << i;
        EXPECT_EQ(target.slot.Get(), d->grassRollCollectedPosition[static_cast<size_t>(i % 3)].Get()) << i;
        EXPECT_NEAR(target.yOffset, heights[i], 1e-5f) << i;
    }
    EXPECT_FALSE(d->TryCollectGrassRoll(*mower.AllHeldGrassRolls()[7]).accepted);
    EXPECT_EQ(d->CurrentCount(), 7);

    // Without slots the drone has nowhere to put a roll.
    auto* bare = engine::GameObject::Create("Bare")->AddComponent<DroneDropoffController>();
    EXPECT_FALSE(bare->TryCollectGrassRoll(*mower.AllHeldGrassRolls()[7]).accepted);
}

TEST_F(DroneTest, TheCapacityIsTheUpgradesValueAtItsLevel) {
    DroneTargetZoneController& zone = Zone(3, 10);

    Steps(1);
    DroneDropoffController* drone = zone.gameObject().GetComponentInChildren<DroneDropoffController>();
    ASSERT_NE(drone, nullptr);
    drone->capacityUpgrade->displayValuePerLevel = 5;
    EXPECT_EQ(drone->maxDropoff, 10);
    // No step follows the upgrade, so the drone must take the new capacity from the upgrade's own
    // notification: 10 + 1 * 5 = 15.
    drone->capacityUpgrade->DoUpgrade(true);
    EXPECT_EQ(drone->maxDropoff, 15);
}

TEST_F(DroneTest, ThePowerBelowTheRequiredShowsInRedAfterTheLabel) {
    DroneTargetZoneController& zone = Zone();
    zone.UpdateTotalPowerDisplay(34, 40);
    EXPECT_EQ(zone.cuttingPowerText->GetText(), " (<color=red>34 </color>/40)");
    // Exactly the required power already counts as enough.
    zone.UpdateTotalPowerDisplay(40, 40);
    EXPECT_EQ(zone.cuttingPowerText->GetText(), " (<color=green>40 </color>/40)");
}

TEST_F(DroneTest, WithThePowerupOnTheRollsArePaidOnBoardAndNotHandedOverWhileTheDroneFlies) {
    CurrencyManager& wallet = *engine::GameObject::Create("CurrencyManager")->AddComponent<CurrencyManager>();
    Shredder();
    DroneTargetZoneController& zone = Zone();
    PlayerController& mower = Mower();
    StartDronePowerup();
    Steps(3);
    CarriedRolls(mower, 4, 10.f);
    // The mower enters once and does not leave. The second hand-over at the end of the test needs
    // no new entry, so the zone has to remember that the mower is still inside.
    zone.OnTriggerEnter(*pickupCollider);
    Steps(1);
    DroneDropoffController* drone = zone.Drone();
    ASSERT_NE(drone, nullptr);
    EXPECT_TRUE(drone->IsMoving);
    EXPECT_EQ(mower.CurrentCount(), 0);
    // Half a second is less than the one-second leg, so the 40 must come from rolls landing on
    // board and not from the shredder.
    RunSeconds(0.5);
    EXPECT_FLOAT_EQ(wallet.Cash, 40.f) << "each roll is paid when it lands on the drone";
    EXPECT_EQ(drone->CurrentCount(), 4);
    EXPECT_TRUE(zone.upgradeAnim->GetBool("Active"));
    EXPECT_EQ(hud.opened, 0) << "no popup while the power-up runs";

    // Rolls picked up meanwhile wait for the drone's return.
    CarriedRolls(mower, 2, 10.f);
    RunSeconds(1.0);
    EXPECT_TRUE(drone->IsMoving);
    EXPECT_EQ(mower.CurrentCount(), 2);
    // The limit of 60 steps ends the loop even if the drone should not come back. The checks after
    // it would then fail instead of the test hanging.
    for (int i = 0; i < 60 && drone->IsMoving; ++i) Steps(1);
    EXPECT_EQ(drone->CurrentCount(), 0) << "handed in at the shredder";
    EXPECT_FLOAT_EQ(wallet.Cash, 40.f) << "handed in at the shredder without paying again";
    Steps(1);
    EXPECT_TRUE(drone->IsMoving) << "the next hand-over starts on the return";
    EXPECT_EQ(mower.CurrentCount(), 0);
}

TEST_F(DroneTest, WithoutThePowerupThePopupIsOfferedOncePerVisitAndNeverOverAnotherPopup) {
    DroneTargetZoneController& zone = Zone();
    PlayerController& mower = Mower();
    (void)mower;
    Steps(3);
    screen.overlay = true;
    zone.OnTriggerEnter(*pickupCollider);
    Steps(2);
    EXPECT_EQ(hud.opened, 0);
    screen.overlay = false;
    // The mower has not entered again, so the zone must keep trying while another popup blocks it.
    // Three steps rather than one also show that a successful offer is not repeated.
    Steps(3);
    EXPECT_EQ(hud.opened, 1);
    EXPECT_TRUE(zone.DidShowPopup());
    // Leaving closes the popup and clears the mark that it was shown, which is what allows the
    // second offer on the next entry.
    zone.OnTriggerExit(*pickupCollider);
    EXPECT_EQ(hud.closed, 1);
    EXPECT_FALSE(zone.DidShowPopup());
    zone.OnTriggerEnter(*pickupCollider);
    Steps(1);
    EXPECT_EQ(hud.opened, 2);

    // The popup's callback starts the shared power-up for the remote time and adds its timer.
    auto details = std::make_shared<PowerupDetails>();
    details->powerUpType = PowerUpType::Drone;
    DroneTargetZoneController::dronePowerup = std::make_unique<PowerUp>(details);
    // Both the power-up and this duration are set after the popup opened. The 90 s expected below
    // show that the callback reads them when it runs, not when it was handed over.
    ADManager::DroneActivationDuration = 90.f;
    hud.last();
    EXPECT_TRUE(DroneTargetZoneController::IsActive());
    EXPECT_FLOAT_EQ(DroneTargetZoneController::dronePowerup->SecondsRemaining(), 90.f);
    EXPECT_EQ(hud.timers, 1);
}

TEST_F(DroneTest, TheShipLeavingWhileTheDroneFliesTakesTheDroneAndItsLoad) {
    Shredder();
    DroneTargetZoneController& zone = Zone();
    PlayerController& mower = Mower();
    StartDronePowerup();
    Steps(3);
    CarriedRolls(mower, 3);
    zone.OnTriggerEnter(*pickupCollider);
    RunSeconds(0.5);
    DroneDropoffController* drone = zone.Drone();
    ASSERT_NE(drone, nullptr);
    // The references are copied while the drone still exists, since its own list goes with it. The
    // size check keeps the final loop from passing on an empty list.
    std::vector<engine::Ref<GrassRoll>> held = drone->AllHeldGrassRolls();
    ASSERT_EQ(held.size(), 3u);
    PlayerShipControl::OnMovementStatusChanged.Invoke(Status::Leaving);
    Steps(1);
    EXPECT_EQ(zone.gameObject().GetComponentInChildren<DroneDropoffController>(), nullptr);
    for (auto& roll : held) {
        // A reference turns false once its roll is destroyed. The load may be destroyed or merely
        // switched off, but no roll may stay visible.
        if (roll) {
            EXPECT_FALSE(roll->gameObject().ActiveSelf());
        }
    }
}

}  // namespace
}  // namespace world_testing
