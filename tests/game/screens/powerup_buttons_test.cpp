// The in-game screen's power-up buttons (which are offered), their countdown badges and the
// earnings power-up's badge.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/core/templates.h"
#include "engine/ui/text.h"
#include "game/progression/powerup_details.h"
#include "game/screens/in_game_canvas.h"
#include "game/screens/pointing_arrow.h"
#include "game/screens/powerup_display_ui.h"
#include "game/screens/powerup_display_ui_timer.h"
#include "game/screens/ui_canvas_manager.h"
#include "game/world/game_manager.h"
#include "game/world/player_ship_control.h"
#include "tests/game/world/mower_test_support.h"

namespace mower_testing {
namespace {

using PowerUpType = PlayerController::PowerUpType;

// Drives the in-game screen with a real mower and checks which power-up buttons it offers, how
// badges count down and when the arrow is shown. The mower's start hands its power-ups to the
// screen, which makes a button for each from a registered template; activating a power-up adds a
// badge to the badge row. Choices depend on stored use counts, the global level and the played
// counter, so tests set these before a level start. The order of this array fixes the order of the
// buttons, and so the meaning of each position in the expected lists.
constexpr PowerUpType kTypes[] = {PowerUpType::BigBlade, PowerUpType::Magnet, PowerUpType::SuperBlade};

// Prepares a screen with empty button and badge rows. The templates are registered in the
// constructor because the power-up details refer to them by name, so they have to exist before a
// mower is made.
class PowerupButtonsTest : public MowerTest {
protected:
    PowerupButtonsTest() {
        engine::Templates::Register("TestPowerupButton",
                                    [](engine::GameObject& root) { root.AddComponent<PowerupDisplayUI>(); });
        engine::Templates::Register("TestPowerupBadge", [](engine::GameObject& root) {
            auto* badge = root.AddComponent<PowerupDisplayUITimer>();
            auto* label = engine::GameObject::Create("Label");
            label->transform().SetParent(&root.transform(), false);
            badge->displayText = label->AddComponent<engine::ui::Text>();
            auto* endless = engine::GameObject::Create("Endless");
            endless->transform().SetParent(&root.transform(), false);
            // The endless mark starts hidden, so a badge that shows it has switched it on itself.
            endless->SetActive(false);
            badge->inifiniteObject = endless;
        });
        auto* screens = engine::GameObject::Create("UICanvasManager")->AddComponent<UICanvasManager>();
        screen = engine::GameObject::Create("InGameCanvas")->AddComponent<InGameCanvas>();
        screens->allCanvases.emplace_back(screen);
        buttonRow = engine::GameObject::Create("Powerups");
        badgeRow = engine::GameObject::Create("Timers");
        // The rows are attached before any mower exists, so the screen already has somewhere to
        // put buttons and badges when the power-ups arrive.
        screen->powerupLayoutTransform = buttonRow;
        screen->powerupTimerLayoutTransform = badgeRow;
    }

    // The mower with the three power-ups; its start hands them to the screen.
    void MakeMowerWithPowerups() {
        mower = MakeMower({0.f, 0.f, 0.f}, [](Mower& m) {
            for (PowerUpType type : kTypes) {
                auto details = std::make_shared<PowerupDetails>();
                details->powerUpType = type;
                // These two names must match the templates registered in the constructor.
                details->uiDisplayObject = "TestPowerupButton";
                details->uiDisplayTimerObject = "TestPowerupBadge";
                m.player->allPowerupDetails.push_back(details);
            }
        });
        // One frame lets the mower's start run; the tests read the screen's buttons right after
        // this call.
        Frames(1);
    }

    // One entry per button in the order of kTypes, so {false, true, true} means Magnet and
    // SuperBlade are offered. It reads each button's own active flag, whatever the state of its
    // parents.
    std::vector<bool> Offered() const {
        std::vector<bool> shown;
        for (const auto& button : screen->AllPowerupUI()) shown.push_back(button->gameObject().ActiveSelf());
        return shown;
    }
    // Reads the row's children anew on each call, in child order, so a destroyed badge drops out.
    // Pointers from an earlier call must not be used once their badge may have gone.
    std::vector<PowerupDisplayUITimer*> Badges() const {
        std::vector<PowerupDisplayUITimer*> out;
        for (engine::Transform* child : badgeRow->transform().Children())
            if (auto* badge = child->gameObject().GetComponent<PowerupDisplayUITimer>()) out.push_back(badge);
        return out;
    }
    // Position i belongs to kTypes[i], so the list may hold at most three counts. The new counts
    // show in the buttons only when the screen next chooses.
    static void SetUses(const std::vector<int>& uses) {
        for (size_t i = 0; i < uses.size(); ++i)
            engine::PlayerPrefs::SetInt("Powerup_" + PowerUpTypeName(kTypes[i]), uses[i]);
    }

    InGameCanvas* screen = nullptr;
    engine::GameObject* buttonRow = nullptr;
    engine::GameObject* badgeRow = nullptr;
    Mower mower;
};

TEST_F(PowerupButtonsTest, OnlyUsedPowerUpsAreOfferedTwoAtATime) {
    MakeMowerWithPowerups();
    ASSERT_EQ(screen->AllPowerupUI().size(), 3u);
    EXPECT_EQ(screen->AllPowerupUI()[1]->GetPowerUp(), mower.player->GetPowerupOfType(PowerUpType::Magnet));
    EXPECT_EQ(Offered(), (std::vector<bool>{false, false, false})) << "none ever activated";

    // With three used power-ups the rotation rows agree with picks at level % 3 and (level + 1) %
    // 3: level 4 gives positions 1 and 2, level 5 gives 2 and 0. With one used, both picks land on
    // it. Twice the three buttons is 6, so a counter of 8 is even and past it and takes the two
    // lowest counts, 1 and 2 out of {1, 5, 2}; 7 is odd and 6 is not past it, so both keep the
    // rotation.
    const struct {
        const char* what;
        std::vector<int> uses;
        int globalLevel, played;
        std::vector<bool> offered;
    } cases[] = {
        {"never activated", {0, 0, 0}, 4, 1, {false, false, false}},
        {"rotation at level 4", {2, 1, 1}, 4, 1, {false, true, true}},
        {"rotation at level 5", {2, 1, 1}, 5, 1, {true, false, true}},
        {"one used: both picks are it", {0, 3, 0}, 4, 1, {false, true, false}},
        {"odd counter past twice the buttons", {1, 5, 2}, 4, 7, {false, true, true}},
        {"even counter past twice: the two least used", {1, 5, 2}, 4, 8, {true, false, true}},
        {"even counter not past twice", {1, 5, 2}, 4, 6, {false, true, true}},
        {"least used, ties in list order", {2, 2, 2}, 4, 8, {true, true, false}},
    };
    // The cases share one screen, so each level start must also switch off the buttons left on by
    // the case before.
    for (const auto& c : cases) {
        SetUses(c.uses);
        GameManager::SetGlobalLevel(c.globalLevel);
        GameManager::SetLevelPlayedCounter(c.played);
        screen->OnLevelStart();
        EXPECT_EQ(Offered(), c.offered) << c.what;
    }

    // A running one stays offered; the ship's departure chooses again.
    SetUses({2, 1, 1});
    GameManager::SetGlobalLevel(4);
    GameManager::SetLevelPlayedCounter(1);
    // The last case left BigBlade's button on, so it is the activation that hides it.
    mower.player->GetPowerupOfType(PowerUpType::BigBlade)->Activate(20.f);
    EXPECT_FALSE(screen->AllPowerupUI()[0]->gameObject().ActiveSelf()) << "its badge shows instead";
    PlayerShipControl::OnMovementStatusChanged.Invoke(PlayerShipControl::CurrentMovementStatus::Leaving);
    // The rotation at level 4 picks Magnet and SuperBlade, and BigBlade is added because it is
    // still running, which makes three.
    EXPECT_EQ(Offered(), (std::vector<bool>{true, true, true}));
}

TEST_F(PowerupButtonsTest, TheArrowFollowsTheShipOnceThePowerUpsAreHandedOver) {
    auto* arrowObject = engine::GameObject::Create("Arrow");
    auto* arrow = arrowObject->AddComponent<PointingArrow>();
    screen->pointingArrow = arrow;
    auto* ship = engine::GameObject::Create("Ship");
    // The ship is off while its leave point is assigned, so the point is in place by the time the
    // ship becomes active.
    ship->SetActive(false);
    auto* control = ship->AddComponent<PlayerShipControl>();
    control->leaveIslandArrowTargetTransform = engine::GameObject::Create("LeavePoint");
    ship->SetActive(true);
    Frames(1);
    screen->ActivateArrows();
    screen->AddArrowTargetToQueue(InGameCanvas::ArrowTarget::Leave);
    ASSERT_EQ(arrow->CurrentTarget(), control->LeaveIslandArrowTargetTransform());
    using Status = PlayerShipControl::CurrentMovementStatus;
    // Before the mower's power-ups come the screen does not follow the ship.
    PlayerShipControl::OnMovementStatusChanged.Invoke(Status::Entering);
    EXPECT_NE(arrow->CurrentTarget(), nullptr);

    // From here on the screen reacts to the ship's status. Each hiding status is preceded by Idle,
    // which brings the arrow back, so a hidden arrow cannot be left over from the previous case.
    MakeMowerWithPowerups();
    const struct {
        Status status;
        bool shown;
    } cases[] = {{Status::Idle, true}, {Status::Entering, false},
                 {Status::Idle, true}, {Status::DrivingRightIdle, false},
                 {Status::Idle, true}, {Status::Leaving, false}};
    for (const auto& c : cases) {
        PlayerShipControl::OnMovementStatusChanged.Invoke(c.status);
        EXPECT_EQ(arrow->CurrentTarget() != nullptr, c.shown) << PlayerShipControl::StatusName(c.status);
    }
}

TEST_F(PowerupButtonsTest, ABadgeCountsDownInWholeSecondsOnceAndGoesWithItsPowerUp) {
    // Fractions are dropped, not rounded: 59.99 is 0:59. Time below zero reads 0:00, and minutes
    // run on past the hour, so 3600 s is 60:00.
    const struct {
        float remaining;
        const char* shown;
    } cases[] = {{75.4f, "1:15"}, {65.f, "1:05"},   {59.99f, "0:59"},
                 {0.4f, "0:00"},  {-0.01f, "0:00"}, {3600.f, "60:00"}};
    for (const auto& c : cases) EXPECT_EQ(PowerupDisplayUITimer::Format(c.remaining), c.shown) << c.remaining;

    MakeMowerWithPowerups();
    PowerUp& magnet = *mower.player->GetPowerupOfType(PowerUpType::Magnet);
    magnet.Activate(75.4f);
    // The activation has already made a badge, so this explicit request must find it and add
    // nothing.
    screen->ActivatePowerupTimer(magnet);
    ASSERT_EQ(Badges().size(), 1u) << "a second one for the same power-up is not made";
    Frames(1);
    PowerupDisplayUITimer* badge = Badges()[0];
    EXPECT_EQ(badge->displayText->GetText(), "1:15");
    Frames(10);  // 0.2 s: the same second
    EXPECT_EQ(badge->Rebuilds(), 1);
    // A frame is 0.02 s, so 36 frames in all take 75.4 s down to about 74.68 s. The whole second
    // changes once, from 75 to 74, and the text is rebuilt once more.
    Frames(25);
    EXPECT_EQ(badge->displayText->GetText(), "1:14");
    EXPECT_EQ(badge->Rebuilds(), 2);

    // A short one's badge goes the frame after its power-up has ended.
    PowerUp& super = *mower.player->GetPowerupOfType(PowerUpType::SuperBlade);
    super.Activate(0.03f);
    ASSERT_EQ(Badges().size(), 2u);
    // After one frame about 0.01 s is left, which already reads 0:00 while the badge is still
    // there.
    Frames(1);
    EXPECT_EQ(Badges()[1]->displayText->GetText(), "0:00");
    Frames(4);
    ASSERT_FALSE(super.IsActive());
    ASSERT_EQ(Badges().size(), 1u);
    // The badge that remains must be the magnet's own, not a replacement.
    EXPECT_EQ(Badges()[0], badge);
}

TEST_F(PowerupButtonsTest, AnEndlessPowerUpShowsItsMarkAndAGoneMowerEndsTheBadge) {
    MakeMowerWithPowerups();
    PowerUp& big = *mower.player->GetPowerupOfType(PowerUpType::BigBlade);
    // Infinite time never runs down, so only the loss of the mower can end this badge.
    big.Activate(std::numeric_limits<float>::infinity());
    Frames(1);
    ASSERT_EQ(Badges().size(), 1u);
    EXPECT_TRUE(Badges()[0]->inifiniteObject->ActiveSelf());
    EXPECT_FALSE(Badges()[0]->displayText->gameObject().ActiveSelf());
    // The reference to the power-up must not be used after this, since its owner is being
    // destroyed.
    engine::Destroy(mower.root);
    Frames(2);
    EXPECT_TRUE(Badges().empty());
}

TEST_F(PowerupButtonsTest, TheEarningsBadgeShowsMinutesAndSecondsWhileTheBoostRuns) {
    // Minutes are padded to two digits here, unlike on the badges: 299.5 s is 4 whole minutes and
    // 59 s, written 04:59.
    EXPECT_EQ(InGameCanvas::EarningsTimeText(299.5f), "04:59");
    EXPECT_EQ(InGameCanvas::EarningsTimeText(60.f), "01:00");
    EXPECT_EQ(InGameCanvas::EarningsTimeText(-0.3f), "00:00");

    screen->earningsMultiplierDisplayTimeText =
        engine::GameObject::Create("Time")->AddComponent<engine::ui::Text>();
    auto* active = engine::GameObject::Create("Active");
    auto* inactive = engine::GameObject::Create("Inactive");
    screen->earningsActiveObject = active;
    screen->earningsInactiveObject = inactive;
    auto* walletObject = engine::GameObject::Create("Wallet");
    // The wallet gets its earnings details while it is off, so they are there when it becomes
    // active and sets up the shared earnings power-up.
    walletObject->SetActive(false);
    auto* wallet = walletObject->AddComponent<CurrencyManager>();
    auto details = std::make_shared<PowerupDetails>();
    details->powerUpType = PowerUpType::Cash;
    wallet->earningsPowerupDetail = details;
    walletObject->SetActive(true);
    Frames(2);
    ASSERT_TRUE(CurrencyManager::EarningsPowerup);

    CurrencyManager::EarningsPowerup->Activate(299.5f);
    EXPECT_TRUE(active->ActiveSelf());
    EXPECT_FALSE(inactive->ActiveSelf());
    Frames(1);
    EXPECT_EQ(screen->earningsMultiplierDisplayTimeText->GetText(), "04:59");
    // The count is taken after the first text is written. Ten more frames are 0.2 s, from about
    // 299.48 s to 299.28 s, still the same whole second, so it must not grow.
    const int rebuilds = screen->EarningsLabelRebuilds();
    Frames(10);
    EXPECT_EQ(screen->EarningsLabelRebuilds(), rebuilds);
}

}  // namespace
}  // namespace mower_testing
