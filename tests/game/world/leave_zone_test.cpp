// The leave zone: when leaving is allowed, its effect and arrow, what driving in and out does on
// a regular and on a bonus island, which touches it ignores, and its handlers ending with it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/physics/collider.h"
#include "game/world/activatable_rv_level.h"
#include "game/world/grass_section_controller.h"
#include "game/world/in_game_hud.h"
#include "game/world/leave_island.h"
#include "tests/game/world/world_test_support.h"

namespace world_testing {
namespace {

using ::testing::ElementsAre;

// Takes the place of the HUD and keeps the status values in call order, so an empty list proves
// that a touch was ignored and a longer one shows in which order the map opened and closed.
class MapRecorder : public NullInGameHud {
public:
    void SetLeaveIslandStatus(bool status) override { calls.push_back(status); }
    std::vector<bool> calls;
};

class LeaveZoneTest : public WorldTest {
protected:
    // The base set-up runs first, and the manager exists before the level is set. Tests that need
    // another global level set it themselves before they call Zone().
    void SetUp() override {
        WorldTest::SetUp();
        game = &MakeGameManager();
        GameManager::SetLevelOnCurrent(0);
        engine::GameObject* screen = engine::GameObject::Create("Screen");
        InGameHudHook::Register(*screen, hud);
        engine::GameObject* mowerObject = engine::GameObject::Create("Mower");
        mowerObject->AddComponent<CharacterMovementHandler>();
        mower = mowerObject->AddComponent<PlayerController>();
        // A delay above 0 makes the zone ignore the mower, so it is cleared here and the delay
        // test puts it back.
        mower->DelayLeaveLevel = 0.f;
        engine::GameObject* pickup = engine::GameObject::Create("Pickup");
        pickup->transform().SetParent(&mowerObject->transform(), false);
        // The collider sits on a child object that has no PlayerController of its own, so the zone
        // has to recognise the mower through the parent.
        mowerCollider = pickup->AddComponent<engine::SphereCollider>(5.f);
        otherCollider = engine::GameObject::Create("Roll")->AddComponent<engine::SphereCollider>(1.f);
    }
    void TearDown() override { WorldTest::TearDown(); }

    // Builds a zone with one effect and one arrow and runs a frame once both are wired. Counters
    // and bonus objects must be in place before the call, because the tests check what the zone
    // decided during that frame.
    LeaveIsland& Zone() {
        engine::GameObject* object = engine::GameObject::Create("LeaveIsland");
        auto* zone = object->AddComponent<LeaveIsland>();
        auto* effect = engine::GameObject::Create("Effect")->AddComponent<engine::ParticleSystem>();
        // Starts dark, so a lit effect can only come from the zone.
        effect->emission.enabled = false;
        zone->canLeaveSystem.emplace_back(effect);
        auto c = std::make_shared<engine::RuntimeAnimatorController>("Arrow");
        c->AddParameter("Active", engine::AnimatorControllerParameterType::Bool);
        c->AddState("Idle", 1.f, true);
        zone->arrowAnimator = engine::GameObject::Create("Arrow")->AddComponent<engine::Animator>(c);
        Step();
        return *zone;
    }

    // Reads the first effect, so it needs a zone from Zone(), which adds exactly one.
    static bool Effect(const LeaveIsland& zone) { return zone.canLeaveSystem[0]->emission.enabled; }
    static bool Arrow(const LeaveIsland& zone) { return zone.arrowAnimator->GetBool("Active"); }
    // Raises the static event directly, without any grass in the scene. The tests check the result
    // with no frame in between, so the handlers must act within the call.
    static void Progress(float p) { GrassSectionController::OnCurrentLevelProgressChanged.Invoke(p); }

    GameManager* game = nullptr;
    PlayerController* mower = nullptr;
    engine::Collider* mowerCollider = nullptr;
    engine::Collider* otherCollider = nullptr;
    MapRecorder hud;
};

// The global level is left at its start value, so progress decides. 0.6 lies between the two
// thresholds and lights the effect alone; 0.8 is past both.
TEST_F(LeaveZoneTest, OnTheFirstIslandTheEffectLightsPastHalfAndTheArrowPastThreeQuarters) {
    LeaveIsland& zone = Zone();
    EXPECT_FALSE(zone.canLeave);
    Progress(0.45f);
    EXPECT_FALSE(Effect(zone));
    zone.OnTriggerEnter(*mowerCollider);  // below half: nothing
    EXPECT_TRUE(hud.calls.empty());

    Progress(0.6f);
    EXPECT_TRUE(zone.canLeave);
    EXPECT_TRUE(Effect(zone));
    EXPECT_FALSE(Arrow(zone));
    Progress(0.8f);
    EXPECT_TRUE(Arrow(zone));
    Progress(0.2f);  // allowed for good; only the arrow follows the progress
    EXPECT_TRUE(zone.canLeave);
    EXPECT_TRUE(Effect(zone));
    EXPECT_FALSE(Arrow(zone));
}

TEST_F(LeaveZoneTest, FromTheSecondGlobalLevelLeavingIsAllowedAtOnce) {
    // Set before the zone is built: no progress is reported in this test, so the permission has to
    // come from the zone's first frame.
    GameManager::SetGlobalLevel(1);
    LeaveIsland& zone = Zone();
    EXPECT_TRUE(zone.canLeave);
    EXPECT_TRUE(Effect(zone));
}

TEST_F(LeaveZoneTest, DrivingInStopsTheMowerAndOpensTheMapAndDrivingOutClosesIt) {
    GameManager::SetGlobalLevel(1);
    LeaveIsland& zone = Zone();
    zone.OnTriggerEnter(*otherCollider);  // not the mower
    EXPECT_TRUE(hud.calls.empty());
    zone.OnTriggerEnter(*mowerCollider);
    // The other collider leaves while the mower is still inside. Had the zone reacted, the list
    // would read true, false, false.
    zone.OnTriggerExit(*otherCollider);
    zone.OnTriggerExit(*mowerCollider);
    EXPECT_THAT(hud.calls, ElementsAre(true, false));
    // On a regular island driving in merely opens the map; no journey starts until something else
    // asks for it.
    EXPECT_FALSE(game->IsRunningLevelTransition);
}

TEST_F(LeaveZoneTest, TouchesDuringATransitionOrWhileTheLeaveDelayRunsAreIgnored) {
    GameManager::SetGlobalLevel(1);
    LeaveIsland& zone = Zone();
    // Each row blocks the touch by one cause alone. The 1e-4 row shows that any delay above 0
    // counts, however short.
    const struct {
        const char* what;
        bool transition;
        float delay;
    } cases[] = {
        {"in a transition", true, 0.f}, {"leave delay", false, 0.5f}, {"delay just over 0", false, 1e-4f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        game->IsRunningLevelTransition = c.transition;
        mower->DelayLeaveLevel = c.delay;
        zone.OnTriggerEnter(*mowerCollider);
        // The list is not cleared between rows, so this also covers the rows before.
        EXPECT_TRUE(hud.calls.empty());
    }
    game->IsRunningLevelTransition = false;
    mower->DelayLeaveLevel = 0.f;
    // The same zone and collider now open the map, which proves that the blocks caused the silence
    // and that ignored touches leave nothing behind.
    zone.OnTriggerEnter(*mowerCollider);
    EXPECT_THAT(hud.calls, ElementsAre(true));
}

TEST_F(LeaveZoneTest, OnABonusIslandDrivingInStartsTheJourneyWithoutTheMapAndCountsALevel) {
    GameManager::SetGlobalLevel(2);
    GameManager::SetLevelOnCurrent(1);
    GameManager::SetLevelPlayedCounter(3);
    // The bonus object exists before the zone runs its first frame, and the played counter of 3 is
    // a bonus turn.
    engine::GameObject::Create("Bonus Area")->AddComponent<ActivatableRVLevel>();
    LeaveIsland& zone = Zone();
    zone.OnTriggerEnter(*mowerCollider);
    EXPECT_TRUE(hud.calls.empty());
    EXPECT_TRUE(game->IsRunningLevelTransition);  // to the island the player was on
    EXPECT_EQ(GameManager::LevelOnCurrent(), 1);
    // The counter moves from 3 to 4, which is not a bonus turn. Left at 3, the next spawn would be
    // a bonus island again.
    EXPECT_EQ(GameManager::LevelPlayedCounter(), 4);
}

TEST_F(LeaveZoneTest, TheShipLeavingAndAWorldTransitionTurnTheArrowOff) {
    LeaveIsland& zone = Zone();
    for (const bool ship : {true, false}) {
        // Lights the arrow again on each pass, so either cause is tested from a lit arrow. The
        // second pass also shows that a ship that has left does not keep the arrow dark.
        Progress(0.9f);
        ASSERT_TRUE(Arrow(zone));
        if (ship)
            PlayerShipControl::OnMovementStatusChanged.Invoke(Status::Leaving);
        else
            game->SetCurrentGameState(GameManager::GameState::WorldTransition);
        EXPECT_FALSE(Arrow(zone)) << (ship ? "ship" : "transition");
    }
    // Turning the arrow off is not final: progress reported after the ship enters lights it again.
    PlayerShipControl::OnMovementStatusChanged.Invoke(Status::Entering);
    Progress(0.9f);
    EXPECT_TRUE(Arrow(zone));
}

TEST_F(LeaveZoneTest, AZoneThatIsGoneHearsNoMoreEventsButStaysTheInstanceUntilReplaced) {
    LeaveIsland& zone = Zone();
    EXPECT_EQ(LeaveIsland::Instance.Get(), &zone);
    engine::Destroy(&zone.gameObject());
    // Lets the destruction take effect before the events below are raised.
    Step();
    // Its handlers would write into the destroyed zone.
    Progress(0.9f);
    PlayerShipControl::OnMovementStatusChanged.Invoke(Status::Leaving);
    game->SetCurrentGameState(GameManager::GameState::WorldTransition);
    // The new zone has to take over the static instance that the first one held.
    LeaveIsland& next = Zone();
    EXPECT_EQ(LeaveIsland::Instance.Get(), &next);
}

}  // namespace
}  // namespace world_testing
