// The level bar's stars and what they pay: the order of the star events, the marks, the cash
// popup's sums, the bonus-area rule, a replayed island, the blockers; the payout popups' timer,
// their video, their wait for other popups; the gem payout values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/prefs/player_prefs.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/progression/gem_payout_manager.h"
#include "game/progression/resource_manager.h"
#include "game/screens/constant_canvas.h"
#include "game/screens/gem_payout_display_helper.h"
#include "game/screens/gem_payout_ui_controller.h"
#include "game/screens/gem_reward.h"
#include "game/screens/in_game_progression_bar.h"
#include "game/screens/rewarded_ad_button.h"
#include "game/screens/top_bar_template.h"
#include "game/world/activatable_rv_level.h"
#include "game/world/grass_section_type.h"
#include "tests/game/screens/in_game_screen_test_support.h"
#include "tests/game/world/mower_test_support.h"

namespace screen_testing {
namespace {

using platform::gameanalytics::GameAnalyticsSdk;

// Drives the island's progress bar and its two payout popups together, with real components and a
// recorded analytics SDK. Progress goes in through SetTotalProgress; the stars it passes light up,
// write events and a saved record, and trigger the popups, whose pay ends in the wallet and in a
// resource event. The fixture builds all of this anew for each test. DesignEvents and Payouts turn
// the recorded calls into plain values, so a whole history is checked with one comparison. A popup
// opens on a frame after it is asked for and its pay takes seconds to arrive, so tests step time
// before checking.
struct Resource {
    std::string currency;
    float amount = 0.f;
    std::string itemId;
    // The amount is compared exactly, with no tolerance for a float sum.
    bool operator==(const Resource&) const = default;
};
// gtest prints a failed comparison through this, for example "3 Gems LevelGems", where it would
// otherwise dump raw bytes.
std::ostream& operator<<(std::ostream& os, const Resource& r) {
    return os << r.amount << " " << r.currency << " " << r.itemId;
}

class LevelBarTest : public InGameScreenTest {
protected:
    void SetUp() override {
        InGameScreenTest::SetUp();
        MakeScreen();
        MakeWallet(0.f);
        pools = engine::GameObject::Create("ResourceManager")->AddComponent<ResourceManager>();
        // Dereferences the registry made by MakeScreen and the pools from the line above, so both
        // must exist by now.
        game::BuildTopBarCanvas(*registry->gameObject().scene(), *registry, *pools);
        cash = MakePopup("CashPayout", false);
        gem = MakePopup("GemPayout", true);
        screen->cashPayoutUI = cash;
        screen->gemPayoutUI = gem;

        auto* barObject = engine::GameObject::Create("LevelBar");
        barObject->transform().SetParent(&screen->transform(), false);
        // The bar stays inactive until its slider, stars and leave button are set, so activation
        // finds every field filled. The stars and the button are its children and are hidden along
        // with it.
        barObject->SetActive(false);
        bar = barObject->AddComponent<InGameProgressionBar>();
        bar->gameProgressionBarParent = barObject;
        bar->topFillBarSlider = barObject->AddComponent<engine::ui::Slider>();
        for (int i = 0; i < 3; ++i)
            bar->allStarAnimators.emplace_back(MakeAnimator("Star", {"Active"}, {}, barObject));
        bar->leaveButtonAnim = MakeAnimator("Leave", {"Active", "Active Wiggle"}, {}, barObject);
        barObject->SetActive(true);
        screen->inGameProgressionBar = bar;
        game = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
        game->allLevels.resize(5);
        GameManager::UnadjustedGlobalLevelOn = 1;  // past the first island: no camera show
        Step();
    }

    // Builds one payout popup with its own button. isGem is the only difference between the gem
    // popup and the cash popup, and it is set, like the other fields, while the object is still
    // inactive.
    GemPayoutUIController* MakePopup(const char* name, bool isGem) {
        auto* object = engine::GameObject::Create(name);
        object->SetActive(false);
        auto* popup = object->AddComponent<GemPayoutUIController>();
        popup->isGem = isGem;
        popup->anim = object->AddComponent<engine::Animator>(Parameters({"Active"}));
        popup->basePayoutText = engine::GameObject::Create("Base")->AddComponent<engine::ui::Text>();
        popup->rewardedPayoutText = engine::GameObject::Create("Rewarded")->AddComponent<engine::ui::Text>();
        auto* buttonObject = engine::GameObject::Create("RewardedButton");
        auto* button = buttonObject->AddComponent<RewardedADButton>();
        button->anim = buttonObject->AddComponent<engine::Animator>(
            Parameters({"Active", "NoThanks", "Ready", "Pressed"}));
        // Links the video to the pay: when the button reports a finished view, the popup collects
        // its rewarded sum. The lambda holds a raw pointer, so the popup must live as long as the
        // button can fire.
        button->OnADViewCompleted.Add([popup] { popup->OnRewardedVideoCompleted(); });
        popup->adButton = button;
        object->SetActive(true);
        return popup;
    }

    // A field paying `total` for the island, made of one block.
    void FieldPaying(float total) {
        // Dividing by the global multiplier cancels it out, so the field is worth exactly `total`
        // whatever the multiplier is set to.
        mower_testing::MakeGrassField({{0.f, 0.f, 0.f}}, 1.f,
                                      total / GrassSectionType::GlobalGrassSectionValueMultiplier, true);
        Step();
    }

    std::vector<bool> Stars() const {
        std::vector<bool> lit;
        for (const auto& star : bar->allStarAnimators) lit.push_back(star->GetBool("Active"));
        return lit;
    }
    // The design events as "name=score".
    static std::vector<std::string> DesignEvents() {
        std::vector<std::string> out;
        for (const auto& call : GameAnalyticsSdk::Calls().CallsTo("NewDesignEvent"))
            out.push_back(call.args.at(0).AsString() + "=" +
                          std::to_string(static_cast<int>(call.args.at(1).AsFloat())));
        return out;
    }
    // Payouts credited so far, one record per payout (the icons of one are summed).
    static std::vector<Resource> Payouts() {
        std::vector<Resource> out;
        for (const auto& call : GameAnalyticsSdk::Calls().CallsTo("NewResourceEvent")) {
            Resource r{call.args.at(1).AsString(), call.args.at(2).AsFloat(), call.args.at(4).AsString()};
            // Only neighbouring records with the same currency and item id are merged. Two
            // separate payouts of the same kind in a row would therefore also read as one, and a
            // test that pays twice must tell them apart by currency or id.
            if (!out.empty() && out.back().currency == r.currency && out.back().itemId == r.itemId)
                out.back().amount += r.amount;
            else
                out.push_back(r);
        }
        return out;
    }
    void Play(double seconds) { RunFor(seconds); }

    ResourceManager* pools = nullptr;
    GemPayoutUIController* cash = nullptr;
    GemPayoutUIController* gem = nullptr;
    InGameProgressionBar* bar = nullptr;
    GameManager* game = nullptr;
};

TEST_F(LevelBarTest, AJumpPastEveryMarkRunsTheThreeStarsOnceEachInOrder) {
    FieldPaying(180.f);
    // 0.4 lies below the first mark at 0.5, so this call lights nothing and the next one has to
    // cross all three marks at once.
    bar->SetTotalProgress(0.4f, true, true);
    EXPECT_EQ(Stars(), (std::vector<bool>{false, false, false}));
    bar->SetTotalProgress(0.99f, true, true);
    EXPECT_EQ(Stars(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(DesignEvents(), (std::vector<std::string>{"StarLevel_0=1", "StarLevel_0=2", "StarLevel_0=3"}));
    EXPECT_EQ(InGameProgressionBar::StarRecord(0), 3);
    EXPECT_TRUE(cash->IsTriggered());
    // A tenth of 180 is 18, which rounds up to 25; the video offer is four times that, 100.
    EXPECT_EQ(cash->BasePayout(), 25.f);
    EXPECT_EQ(cash->RewardedPayout(), 100.f);
    EXPECT_TRUE(bar->leaveButtonAnim->GetBool("Active Wiggle"));
    EXPECT_FALSE(bar->leaveButtonAnim->GetBool("Active"));
    // The cash popup is checked straight after the call, the gem popup only once a frame has
    // passed.
    Step();
    EXPECT_TRUE(gem->IsTriggered());
    EXPECT_EQ(screen->CurrentArrowTargets(),
              std::vector<InGameCanvas::ArrowTarget>{InGameCanvas::ArrowTarget::Leave});

    bar->SetTotalProgress(1.f, true, true);
    EXPECT_EQ(DesignEvents().size(), 3u) << "a lit star is skipped";
}

TEST_F(LevelBarTest, EachStarLightsFromItsOwnMark) {
    const struct {
        float progress;
        std::vector<bool> stars;
    } cases[] = {{0.499f, {false, false, false}}, {0.5f, {true, false, false}},
                 {0.749f, {true, false, false}},  {0.75f, {true, true, false}},
                 {0.979f, {true, true, false}},   {0.98f, {true, true, true}}};
    for (const auto& c : cases) {
        // Going back to zero first means each case starts with dark stars and reaches its value in
        // a single jump. The cases come in pairs, one just below a mark and one exactly on it, so
        // a mark counts as reached when progress equals it.
        bar->SetTotalProgress(0.f, false, false);
        bar->SetTotalProgress(c.progress, false, false);
        EXPECT_EQ(Stars(), c.stars) << c.progress;
    }
}

TEST_F(LevelBarTest, TheCashPopupOffersATenthRoundedUpToTwentyFivesAndFourTimesThat) {
    const struct {
        // Zero still pays the minimum of 25. 250 gives exactly 25 and stays there, while 251 gives
        // 25.1 and moves up to 50; 2610 gives 261 and so 275. The last case would overflow an
        // integer, so the rounding has to be done in floating point.
        float total, base;
    } cases[] = {{0.f, 25.f}, {180.f, 25.f}, {250.f, 25.f}, {251.f, 50.f}, {2610.f, 275.f}, {1e30f, 1e29f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(InGameProgressionBar::CashPayoutBase(c.total), c.base) << c.total;

    FieldPaying(2610.f);
    // 0.8 lights the first two stars, which is enough to trigger the cash popup.
    bar->SetTotalProgress(0.8f, true, true);
    EXPECT_EQ(cash->BasePayout(), 275.f);
    EXPECT_EQ(cash->RewardedPayout(), 1100.f);
    EXPECT_EQ(cash->basePayoutText->GetText(), "275");
    // The label shortens 1100 to "1K", so the exact sum is checked on RewardedPayout instead.
    EXPECT_EQ(cash->rewardedPayoutText->GetText(), "1K");
}

TEST_F(LevelBarTest, WithABonusAreaTheStarsLightButNothingIsWonSavedRecordedOrPaid) {
    engine::GameObject::Create("BonusArea")->AddComponent<ActivatableRVLevel>();
    Step();
    ASSERT_TRUE(ActivatableRVLevel::Instance);
    bar->SetTotalProgress(1.f, true, true);
    // Gives the gem popup the frame it needs in the ordinary case, so that finding it untriggered
    // means something.
    Step();
    EXPECT_EQ(Stars(), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(DesignEvents().empty());
    EXPECT_EQ(InGameProgressionBar::StarRecord(0), 0);
    EXPECT_FALSE(cash->IsTriggered());
    EXPECT_FALSE(gem->IsTriggered());
    EXPECT_TRUE(screen->CurrentArrowTargets().empty());
    EXPECT_TRUE(screen->PopupQueue().empty());
}

TEST_F(LevelBarTest, AReplayedIslandOpensThePopupsWithoutEventsOrSaves) {
    // A record of three stars makes the island a replay: no star can beat it, so no event is sent
    // and nothing is saved.
    engine::PlayerPrefs::SetInt("LevelStar_0", 3);
    GameSaveManager::IsSavingEnabled = true;
    auto* saves = engine::GameObject::Create("Saves")->AddComponent<GameSaveManager>();
    RunFor(35.0);  // past the spacing of saves, so a save would move the window
    const double before = saves->LastSaveTime();
    bar->SetTotalProgress(1.f, true, true);
    Step();
    EXPECT_EQ(Stars(), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(DesignEvents().empty());
    EXPECT_TRUE(cash->IsActive);
    EXPECT_TRUE(gem->IsTriggered());
    EXPECT_EQ(saves->LastSaveTime(), before);
    EXPECT_EQ(InGameProgressionBar::StarRecord(0), 3);

    // A first achievement does save.
    engine::PlayerPrefs::SetInt("LevelStar_0", 0);
    // Lit stars are skipped, so they must be put out before one can be earned again. With the
    // record back at 0, the first star at 0.6 is a new achievement.
    bar->SetTotalProgress(0.f, false, false);
    bar->SetTotalProgress(0.6f, true, true);
    EXPECT_GT(saves->LastSaveTime(), before);
}

TEST_F(LevelBarTest, TheLastBlockerRemovedShowsTheBarAtTheCurrentProgress) {
    bar->SetTotalProgress(0.6f, false, false);
    auto* first = engine::GameObject::Create("First");
    auto* second = engine::GameObject::Create("Second");
    auto removeFirst = bar->AddBlocker(first);
    auto removeSecond = bar->AddBlocker(second);
    // Adding the same object again does not count twice: the count stays at two, and one removal
    // is enough to clear it.
    bar->AddBlocker(first);
    EXPECT_EQ(bar->BlockerCount(), 2u);
    EXPECT_FALSE(bar->gameObject().ActiveSelf());
    removeFirst(first);
    EXPECT_FALSE(bar->gameObject().ActiveSelf());
    removeSecond(second);
    EXPECT_TRUE(bar->gameObject().ActiveSelf());
    EXPECT_FLOAT_EQ(bar->topFillBarSlider->Value(), 0.6f);
    EXPECT_EQ(Stars(), (std::vector<bool>{true, false, false}));
}

TEST_F(LevelBarTest, TheGemPopupPaysThreeGemsAfterTenSecondsOfPlay) {
    gem->SetAsActive();
    Step();
    ASSERT_TRUE(gem->IsActive);
    EXPECT_TRUE(gem->adButton->IsActive());
    EXPECT_EQ(gem->basePayoutText->GetText(), "x3");
    EXPECT_EQ(gem->rewardedPayoutText->GetText(), "x12");
    // The two waits straddle the ten-second limit: still open at 9.5 seconds, closed at 10.5.
    Play(9.5);
    EXPECT_TRUE(gem->IsActive);
    Play(1.0);
    EXPECT_FALSE(gem->IsActive);
    // The gems are credited through icons after the popup closes, so the wallet is read only once
    // they have had time to arrive.
    Play(3.0);
    EXPECT_EQ(wallet->Gem, 3.f);
    EXPECT_EQ(Payouts(), (std::vector<Resource>{{"Gems", 3.f, "LevelGems"}}));
}

TEST_F(LevelBarTest, TheGemPopupPaysTwelveGemsForAVideo) {
    StartAds();
    provider->videoReady = true;
    gem->SetAsActive();
    Play(0.5);
    ASSERT_TRUE(gem->IsActive);
    gem->adButton->RewardedVideoIsAvailable(true);
    gem->adButton->OnButtonClicked();
    Play(0.5);
    ASSERT_TRUE(ads->FullScreenADShowing());
    // The bar stands still behind the video.
    const float progress = gem->GoneProgress();
    // Twenty seconds is twice the popup's limit, so a timer still running behind the video would
    // have closed it.
    Play(20.0);
    EXPECT_EQ(gem->GoneProgress(), progress);
    EXPECT_TRUE(gem->IsActive);
    Quorvel::HyperCasual::TQSDK::VideoSuccessEvent.Invoke();
    Play(3.0);
    EXPECT_FALSE(gem->IsActive);
    EXPECT_EQ(wallet->Gem, 12.f);
    // A payout won by video is recorded under an item id of its own, which keeps it apart from the
    // plain "LevelGems".
    EXPECT_EQ(Payouts(), (std::vector<Resource>{{"Gems", 12.f, "LevelGemsx3"}}));
}

TEST_F(LevelBarTest, APopupAskedWhileAnotherIsOpenOpensInTheFirstFrameWithout) {
    cash->Initialize(25.f, 100.f);
    cash->SetAsActive();
    Step();
    ASSERT_TRUE(cash->IsActive);
    EXPECT_TRUE(screen->HasOverlay());
    gem->SetAsActive();
    // Long enough to show that the gem popup keeps waiting, yet short of the ten seconds after
    // which a popup collects by itself.
    Play(5.0);
    EXPECT_FALSE(gem->IsActive);
    EXPECT_TRUE(gem->IsTriggered());
    cash->OnNormalCollect();
    EXPECT_FALSE(screen->HasOverlay());
    Step();
    EXPECT_TRUE(gem->IsActive);
    // The timer starts when the popup opens, so the five seconds spent waiting are not taken from
    // it.
    EXPECT_EQ(gem->GoneProgress(), 0.f);
    // The gem popup is still within its ten seconds here, so the cash is the only payout on
    // record.
    Play(3.0);
    EXPECT_EQ(wallet->Cash, 25.f);
    EXPECT_EQ(Payouts(), (std::vector<Resource>{{"Cash", 25.f, "LevelGems"}}));
}

TEST_F(LevelBarTest, ABuildingPanelHidesThePayoutPopupsUntilItCloses) {
    gem->SetAsActive();
    Step();
    screen->SetRobotStatus(true);
    EXPECT_FALSE(gem->gameObject().ActiveSelf());
    EXPECT_FALSE(cash->gameObject().ActiveSelf());
    // Longer than the ten-second limit, so a timer that ran while hidden would have ended.
    Play(12.0);
    screen->SetRobotStatus(false);
    EXPECT_TRUE(gem->IsActive) << "its timer stood still while hidden";
    EXPECT_TRUE(gem->anim->GetBool("Active"));
}

TEST_F(LevelBarTest, GemPayoutValuesAndTheirLabels) {
    using P = GemPayoutManager::GemPayout;
    const struct {
        P type;
        int gems;
    } cases[] = {
        {P::IAPStoreRewarded, 10}, {P::BonusLevel, 14},  {P::LevelMultiple, 12},   {P::Store, 10},
        {P::LevelBase, 3},         {P::IAPStoreFree, 3}, {static_cast<P>(42), 10}, {static_cast<P>(-1), 10}};
    // The values 42 and -1 name no payout type and fall back to 10 gems.
    for (const auto& c : cases)
        EXPECT_EQ(GemPayoutManager::GetPayoutForType(c.type), c.gems) << static_cast<int>(c.type);

    auto* object = engine::GameObject::Create("Label");
    // The label is written on activation, with no frame in between, so the type, the text and both
    // affixes must be set before that.
    object->SetActive(false);
    auto* helper = object->AddComponent<GemPayoutDisplayHelper>();
    helper->payoutType = P::BonusLevel;
    helper->displayText = object->AddComponent<engine::ui::Text>();
    helper->prependString = "+";
    helper->postpendString = " gems";
    object->SetActive(true);
    EXPECT_EQ(helper->displayText->GetText(), "+14 gems");

    GemReward reward;
    reward.payout = 5;
    reward.Payout();
    Play(3.0);
    EXPECT_EQ(wallet->Gem, 5.f);
    EXPECT_EQ(Payouts(), (std::vector<Resource>{{"Gems", 5.f, "DailyReward"}}));
}

}  // namespace
}  // namespace screen_testing
