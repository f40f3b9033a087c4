// The bonus area's offer panel: opening it for an area, a watched video opening the area once,
// watching with no video, and no-thanks sending the ship on, each answer counting once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/animator.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/screens/rewarded_ad_button.h"
#include "game/screens/rewarded_ad_level_controller.h"
#include "game/world/activatable_rv_level.h"
#include "game/world/game_manager.h"
#include "tests/game/progression/progression_test_support.h"

namespace progression::testing {
namespace {

// Plays through the bonus area's offer with a real area, button and game manager, but without
// starting any ads. A watched video is played by raising the button's completion event, a refusal
// by calling the offer's no-thanks handler. Either answer closes the panel and uses up the offer,
// so later answers must change no counter. The two differ in effect: a video opens the area and
// runs the callback, while a refusal starts the level transition and also raises the played
// counter.
class RewardedLevelOfferTest : public ProgressionTest {
protected:
    RewardedLevelOfferTest() {
        game = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
        game->allLevels = {{}, {}, {}};
        // The starting numbers differ from each other, so a counter that moves is easy to tell:
        // level 1, played 3, bonus 0.
        GameManager::SetLevelOnCurrent(1);
        GameManager::SetLevelPlayedCounter(3);
        GameManager::SetBonusLevelOn(0);
        area = engine::GameObject::Create("Area")->AddComponent<ActivatableRVLevel>();
        engine::GameObject* object = engine::GameObject::Create("Offer");
        offer = object->AddComponent<RewardedADLevelController>();
        offer->displayAnim = object->AddComponent<engine::Animator>(ParameterController({}, {"Active"}));
        offer->displayImage = engine::GameObject::Create("Picture")->AddComponent<engine::ui::Image>();
        offer->displayText = engine::GameObject::Create("Text")->AddComponent<engine::ui::Text>();
        engine::GameObject* buttonObject = engine::GameObject::Create("Watch");
        button = buttonObject->AddComponent<RewardedADButton>();
        button->anim = buttonObject->AddComponent<engine::Animator>(
            ParameterController({}, {"Active", "NoThanks", "Ready", "Pressed"}));
        offer->adButton = button;
        // Everything is wired before this first frame, so work done on it finds the fields filled.
        Frames(1, 0.1f);
    }

    void Open() {
        // Picture and placement share the name "BonusArea". The callback only counts, which lets a
        // test see both a missing and a repeated call.
        offer->Activate("BonusArea", "Open the farm!", "BonusArea", *area, [this] { ++callbacks; });
    }
    // Reads the animator's flag; the panel's object itself stays active throughout.
    bool Shown() const { return offer->displayAnim->GetBool("Active"); }

    GameManager* game = nullptr;
    ActivatableRVLevel* area = nullptr;
    RewardedADLevelController* offer = nullptr;
    RewardedADButton* button = nullptr;
    int callbacks = 0;
};

TEST_F(RewardedLevelOfferTest, OpeningShowsTheAreasPictureAndTextWithItsPlacement) {
    Open();
    EXPECT_TRUE(Shown());
    EXPECT_EQ(offer->displayImage->Sprite(), "BonusArea");
    EXPECT_EQ(offer->displayText->GetText(), "Open the farm!");
    EXPECT_EQ(button->ADLocation, "BonusArea");
    // Opening alone is not an answer; the offer can still be taken or refused.
    EXPECT_FALSE(offer->HasActivated());
}

TEST_F(RewardedLevelOfferTest, AWatchedVideoOpensTheAreaOnceAndCountsTheBonusLevel) {
    Open();
    button->OnADViewCompleted.Invoke();
    EXPECT_TRUE(area->IsActive());
    EXPECT_EQ(callbacks, 1);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(GameManager::BonusLevelOn(), 1);
    // Opening the area counts as a bonus level only, so the played counter keeps its 3.
    EXPECT_EQ(GameManager::LevelPlayedCounter(), 3);
    button->OnADViewCompleted.Invoke();  // a second completion
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(GameManager::BonusLevelOn(), 1);
    offer->OnNoThanksButtonPressed();  // after the video: nothing
    // The refusal comes after the offer was taken, so the ship must not be sent on.
    EXPECT_FALSE(game->IsRunningLevelTransition);
}

TEST_F(RewardedLevelOfferTest, WatchingWithNoVideoLeavesTheOfferOpen) {
    Open();
    int noVideo = 0;
    auto sub = button->OnADAttempedWhenNoAD.Subscribe([&] { ++noVideo; });
    // The press goes through the offer, which passes it to its button; the button reports the
    // missing video within the call.
    offer->OnRewardedADButtonPressed();
    EXPECT_EQ(noVideo, 1);
    // Half a second goes by, so a delayed reaction to the press would have closed the panel or
    // opened the area by now.
    Frames(5, 0.1f);
    EXPECT_TRUE(Shown());
    EXPECT_FALSE(area->IsActive());
    EXPECT_EQ(GameManager::BonusLevelOn(), 0);
}

TEST_F(RewardedLevelOfferTest, NoThanksTravelsToTheIslandInPlayAtOnceAndCountsBothOnce) {
    Open();
    offer->OnNoThanksButtonPressed();
    EXPECT_TRUE(game->IsRunningLevelTransition);
    // The transition runs, yet the current level stays at 1: the ship goes to the island already
    // in play, not to the next one.
    EXPECT_EQ(GameManager::LevelOnCurrent(), 1);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(GameManager::BonusLevelOn(), 1);
    // Unlike a watched video, a refusal moves both counters: bonus from 0 to 1 and played from 3
    // to 4.
    EXPECT_EQ(GameManager::LevelPlayedCounter(), 4);
    offer->OnNoThanksButtonPressed();
    button->OnADViewCompleted.Invoke();  // a late video changes nothing
    EXPECT_EQ(GameManager::BonusLevelOn(), 1);
    EXPECT_EQ(GameManager::LevelPlayedCounter(), 4);
    EXPECT_FALSE(area->IsActive());
    EXPECT_EQ(callbacks, 0);
}

}  // namespace
}  // namespace progression::testing
