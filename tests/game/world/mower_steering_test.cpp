// The mower's steering: a drag asks for a speed, the movement eases toward it and stops at once
// on release, the engine upgrade sets the top speed, the push-back halves every physics step,
// the slowdown list and the red state's factor, and where the physics step puts the mower.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/physics.h"
#include "game/world/leave_island.h"
#include "tests/game/world/mower_test_support.h"

namespace mower_testing {
namespace {

using engine::Vector2;
using engine::Vector3;

constexpr float kFullSpeed = 120.f;  // engine level 0, remote multiplier 1
constexpr Vector2 kTouch{500.f, 600.f};

class SteeringTest : public MowerTest {
protected:
    // A mower on wide flat ground with driving handed over, engine level 0.
    Mower& Driving(int engineLevel = 0) {
        Ground({0.f, -1.f, 0.f}, {2000.f, 2.f, 2000.f});
        mower = MakeMower({0.f, 0.f, 0.f}, [engineLevel](Mower& m) {
            m.player->speedUpgrade = Upgrade(UpgradeManager::UpgradeType::Engine, engineLevel);
        });
        Frames(1);
        mower.handler->SetEnabled(true);
        return mower;
    }
    // Holds a drag of `offset` pixels until the movement has eased all the way.
    void HoldDrag(Vector2 offset, int frames = 30) {
        Drag(kTouch, kTouch + offset);
        Frames(frames);
    }
    float Z() const { return mower.root->transform().Position().z; }

    Mower mower;
};

TEST_F(SteeringTest, ADragOfFivePercentOfTheWidthAsksForFullSpeedAndLongerDragsAreClamped) {
    struct Case {
        Vector2 drag;  // pixels; the screen is 1000 wide, so 50 is 5 %
        Vector3 movement;
    };
    const Case cases[] = {
        {{50.f, 0.f}, {kFullSpeed, 0.f, 0.f}},
        {{100.f, 0.f}, {kFullSpeed, 0.f, 0.f}},       // twice full speed, clamped
        {{0.f, 25.f}, {0.f, 0.f, kFullSpeed / 2.f}},  // screen y is world z
        {{-30.f, 40.f}, {-72.f, 0.f, 96.f}},
        {{60.f, 80.f}, {72.f, 0.f, 96.f}},  // 1.5 x full speed, clamped along its direction
    };
    Driving();
    for (const Case& c : cases) {
        HoldDrag(c.drag);
        const Vector3 v = mower.handler->MovementVector();
        EXPECT_NEAR(v.x, c.movement.x, 1e-3f) << c.drag.x << "," << c.drag.y;
        EXPECT_EQ(v.y, 0.f);
        EXPECT_NEAR(v.z, c.movement.z, 1e-3f) << c.drag.x << "," << c.drag.y;
        Release(kTouch + c.drag);
    }
}

TEST_F(SteeringTest, FullSpeedTakesAQuarterSecondAndReleasingStopsAtOnce) {
    Driving();
    // The first move is read in the frame it arrives; each frame adds 500 x 0.02 = 10.
    Drag(kTouch, kTouch + Vector2{0.f, 50.f});
    EXPECT_NEAR(mower.handler->MovementVector().z, 10.f, 1e-3f);
    Frames(10);  // 0.22 s of easing
    EXPECT_NEAR(mower.handler->MovementVector().z, 110.f, 1e-3f);
    Frames(1);  // 0.24 s
    EXPECT_NEAR(mower.handler->MovementVector().z, kFullSpeed, 1e-3f);
    Frames(5);
    EXPECT_NEAR(mower.handler->MovementVector().z, kFullSpeed, 1e-3f);

    Release(kTouch);
    EXPECT_EQ(mower.handler->MovementVector(), engine::Vec3::zero);
    EXPECT_FALSE(mower.player->StartingMousePosition().has_value());
    const float stoppedAt = Z();
    Frames(5);
    EXPECT_EQ(Z(), stoppedAt);
}

TEST_F(SteeringTest, InputIsIgnoredWhileForcedOffOrWhileTheHandlerIsDisabled) {
    Driving();
    mower.player->ForceNoMovement(true);
    HoldDrag({0.f, 50.f});
    EXPECT_EQ(mower.handler->MovementVector(), engine::Vec3::zero);
    Release(kTouch);

    mower.player->ForceNoMovement(false);
    mower.handler->SetEnabled(false);
    HoldDrag({0.f, 50.f});
    EXPECT_EQ(mower.handler->MovementVector(), engine::Vec3::zero);
}

TEST_F(SteeringTest, TheMowerDrivesAtItsSpeedAlongTheGround) {
    Driving();
    HoldDrag({0.f, 50.f});
    const float before = Z();
    Frames(10);
    EXPECT_NEAR(Z() - before, 10 * kFullSpeed * kStep, 1e-2f);
    EXPECT_NEAR(mower.root->transform().Position().y, 0.f, 1e-4f);  // on the ground's top
}

TEST_F(SteeringTest, TheEngineLevelAndTheRemoteMultiplierSetTheTopSpeed) {
    struct Case {
        int level;
        float multiplier;
        float speed;
    };
    for (const Case& c : {Case{0, 1.f, 120.f}, Case{10, 1.3f, 170.f}, Case{5, 0.8f, 103.f}}) {
        ADManager::MovementSpeedMultiplier = c.multiplier;
        Mower m = MakeMower({0.f, 0.f, 0.f}, [&c](Mower& mm) {
            mm.player->speedUpgrade = Upgrade(UpgradeManager::UpgradeType::Engine, c.level);
        });
        Frames(1);
        EXPECT_NEAR(m.handler->MaxMovementSpeed, c.speed, 1e-3f) << c.level;
        engine::DestroyImmediate(m.root);
    }
    // A purchase reaches the mower through the upgrade's event.
    ADManager::MovementSpeedMultiplier = 1.f;
    Mower m = MakeMower({0.f, 0.f, 0.f}, [](Mower& mm) {
        mm.player->speedUpgrade = Upgrade(UpgradeManager::UpgradeType::Engine, 0);
    });
    Frames(1);
    ASSERT_TRUE(m.player->speedUpgrade->DoUpgrade(true));
    EXPECT_NEAR(m.handler->MaxMovementSpeed, 121.4f, 1e-3f);
}

TEST_F(SteeringTest, AWallHitPushesBackHalfAsFarEachStepAndFortyFiveInAll) {
    Driving();
    HoldDrag({0.f, 50.f});
    mower.player->HitWall();
    // The hit also slows to 0.25 (a big slowdown, but without a red contact), so each step
    // drives 120 x 0.25 x 0.02 = 0.6 forward while the push takes 22.5, 11.25, ... back.
    const float drive = kFullSpeed * 0.25f * kStep;
    float push = 45.f;
    for (int step = 0; step < 4; ++step) {
        const float before = Z();
        Frames(1);
        push /= 2.f;
        EXPECT_NEAR(Z() - before, drive - push, 1e-3f) << "step " << step;
    }
    Release(kTouch);
    const float start = Z();
    mower.handler->AddPushBack({0.f, 0.f, -1.f});
    Frames(10);
    EXPECT_EQ(Z(), start) << "a stopped mower is only let go of its push";
    EXPECT_LT(engine::Magnitude(mower.handler->PushBack()), 0.05f);
}

TEST_F(SteeringTest, TheWholePushBackAddsUpToFortyFive) {
    Driving();
    HoldDrag({0.f, 50.f});
    const float start = Z();
    mower.handler->AddPushBack({0.f, 0.f, -1.f});
    Frames(40);
    EXPECT_NEAR(Z() - start, 40 * kFullSpeed * kStep - 45.f, 1e-2f);
}

TEST_F(SteeringTest, AContactWithTheSameFactorOnlyRefreshesItsSlowdown) {
    Driving();
    mower.handler->TryAddSlowdown(5.f, 0.65f, false);
    Frames(10);
    mower.handler->TryAddSlowdown(9.f, 0.65f, true);
    ASSERT_EQ(mower.handler->AllSlowDownDetails().size(), 1u);
    EXPECT_EQ(mower.handler->AllSlowDownDetails()[0].health, 5.f);
    EXPECT_FALSE(mower.handler->AllSlowDownDetails()[0].isBigSlow);
    EXPECT_DOUBLE_EQ(mower.handler->AllSlowDownDetails()[0].timeStart, Now());

    mower.handler->TryAddSlowdown(6.f, 0.3f, false);
    EXPECT_FLOAT_EQ(mower.handler->SlowDownMultiplier, 0.3f);
    // 0.3 s after its last refresh a slowdown is gone, and the factor is recomputed.
    Frames(15);
    EXPECT_EQ(mower.handler->AllSlowDownDetails().size(), 2u);
    Frames(1);
    EXPECT_TRUE(mower.handler->AllSlowDownDetails().empty());
    EXPECT_FLOAT_EQ(mower.handler->SlowDownMultiplier, 1.f);
}

TEST_F(SteeringTest, TheRedStateDrivesAtTheRemoteRedFactorOnlyWithoutAnOrdinarySlowdown) {
    Driving();
    HoldDrag({0.f, 50.f});
    auto stepWith = [&](bool ordinary) {
        mower.handler->LastBigSlowTime = Now();
        mower.handler->TryAddSlowdown(8.f, 0.3f, true);
        if (ordinary) mower.handler->TryAddSlowdown(2.f, 0.65f, false);
        const float before = Z();
        Frames(1);
        return Z() - before;
    };
    stepWith(false);
    EXPECT_TRUE(mower.handler->IsBigSlowed());
    EXPECT_NEAR(stepWith(false), kFullSpeed * 0.15f * kStep, 1e-4f);
    // An ordinary slowdown at the same time ends the red state: the smallest factor applies.
    EXPECT_NEAR(stepWith(true), kFullSpeed * 0.3f * kStep, 1e-4f);
    EXPECT_FALSE(mower.handler->IsBigSlowed());
    // The red state lapses 0.3 s after the last strong contact.
    Frames(20);
    EXPECT_FALSE(mower.handler->IsBigSlowed());
}

TEST_F(SteeringTest, TheRemoteRedFactorIsTheOneInUse) {
    ADManager::SlowdownWhenRed = 0.2f;
    Driving();
    HoldDrag({0.f, 50.f});
    mower.handler->LastBigSlowTime = Now();
    mower.handler->TryAddSlowdown(8.f, 0.3f, true);
    const float before = Z();
    Frames(1);
    EXPECT_NEAR(Z() - before, kFullSpeed * 0.2f * kStep, 1e-4f);
}

TEST_F(SteeringTest, TheTeleportSetsTheMowerDownAtTheLeaveZoneNeverLowerThanItStarted) {
    Driving();
    engine::GameObject* zone = engine::GameObject::Create("Leave");
    zone->transform().SetPosition({100.f, -20.f, 300.f});
    zone->AddComponent<LeaveIsland>();
    mower.player->TeleportToLeave();
    EXPECT_FALSE(mower.player->BladeActive());
    Frames(70);  // 1.4 s: risen, in the pause before the jump
    EXPECT_NEAR(mower.root->transform().Position().y, 50.f, 0.5f);
    Frames(150);
    const Vector3 at = mower.root->transform().Position();
    EXPECT_NEAR(at.x, 100.f, 1e-3f);
    EXPECT_NEAR(at.y, 0.f, 1e-3f);
    EXPECT_NEAR(at.z, 300.f, 1e-3f);
    EXPECT_NEAR(engine::Distance(mower.root->transform().Forward(), engine::Vec3::back), 0.f, 1e-3f);
    // It drives on from there.
    HoldDrag({0.f, 50.f}, 10);
    EXPECT_GT(engine::Distance(mower.root->transform().Position(), at), 1.f);
}

TEST_F(SteeringTest, WithoutALeaveZoneTheTeleportIsRefusedAndTheMowerStays) {
    Driving();
    mower.player->TeleportToLeave();
    EXPECT_TRUE(log.ContainsSubstring("leave zone"));
    Frames(200);
    EXPECT_EQ(mower.root->transform().Position(), engine::Vec3::zero);
}

class GroundPlacementTest : public SteeringTest {};

TEST_F(GroundPlacementTest, ABlockerAheadHoldsTheMowerWhereItIs) {
    Ground({0.f, -1.f, 0.f}, {200.f, 2.f, 200.f});
    mower = MakeMower();
    Frames(1);
    mower.handler->SetEnabled(true);
    // Blockers are low volumes: the cast starts 5 above the ground and, like every cast, does
    // not see a collider it starts inside.
    Ground({0.f, 1.f, 4.f}, {40.f, 2.f, 2.f}, WorldLayers::Blocking);
    HoldDrag({0.f, 50.f}, 5);
    EXPECT_LT(Z(), 3.f);
    const float held = Z();
    Frames(10);
    EXPECT_EQ(Z(), held);
}

TEST_F(GroundPlacementTest, ABlockerTallerThanTheCastHeightHoldsTheMowerToo) {
    Ground({0.f, -1.f, 0.f}, {200.f, 2.f, 200.f});
    mower = MakeMower();
    Frames(1);
    mower.handler->SetEnabled(true);
    Ground({0.f, 7.5f, 10.f}, {30.f, 15.f, 10.f}, WorldLayers::Blocking);  // a rock, 15 high
    HoldDrag({0.f, 50.f}, 30);
    EXPECT_LT(Z(), 5.f);
    EXPECT_GT(Z(), 2.f);
}

TEST_F(GroundPlacementTest, OverAGapTheWidenedCastFindsTheEdgeAndWithoutGroundTheMowerStays) {
    // Ground only up to z = 10.
    Ground({0.f, -1.f, -90.f}, {200.f, 2.f, 200.f});
    mower = MakeMower({0.f, 0.f, 9.f});
    Frames(1);
    mower.handler->SetEnabled(true);
    HoldDrag({0.f, 50.f}, 30);
    // The straight ray misses past the edge, a sphere touches the edge: the mower creeps to
    // where a sphere still reaches, then stays.
    const float held = Z();
    EXPECT_GT(held, 9.f);
    EXPECT_LT(held, 10.f + 5.f + 2.4f);
    Frames(10);
    EXPECT_NEAR(Z(), held, 0.5f);
    EXPECT_TRUE(mower.handler->IsGrounded());
}

TEST_F(GroundPlacementTest, OnlyTheGroundLayersCarryTheMower) {
    Ground({0.f, -1.f, 0.f}, {200.f, 2.f, 200.f}, WorldLayers::Default);
    mower = MakeMower();
    Frames(1);
    mower.handler->SetEnabled(true);
    EXPECT_FALSE(mower.handler->IsGrounded());
    HoldDrag({0.f, 50.f}, 10);
    EXPECT_EQ(Z(), 0.f);
    Ground({0.f, -1.f, 0.f}, {200.f, 2.f, 200.f}, WorldLayers::SecondGround);
    Frames(5);
    EXPECT_TRUE(mower.handler->IsGrounded());
    EXPECT_GT(Z(), 0.f);
}

}  // namespace
}  // namespace mower_testing
