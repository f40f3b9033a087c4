// The rewarded-ad button over the real ad manager and facade, videos scripted through the
// facade's provider hook: the no-video path, the press delay, single use, the no-thanks state,
// the placements, and that no press pays for a video it did not start.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "game/screens/rewarded_ad_button.h"
#include "game/screens/simple_rewarded_ad_button_state_manager.h"
#include "tests/game/screens/in_game_screen_test_support.h"

namespace screen_testing {
namespace {

using Quorvel::HyperCasual::TQSDK;
using Status = RewardedADButtonStatus;

// Records the placement of every availability question.
class PlacementProvider : public sdk_testing::ScriptedProvider {
public:
    // Gives the same answer for every placement, so a test learns which one was asked about from
    // the list and not from the result.
    bool IsVideoAvailable(const std::string& placement) override {
        asked.push_back(placement);
        return videoReady;
    }
    std::vector<std::string> asked;
};

// Sets up the ads with a recording provider and gives the tests buttons that are already shown. A
// test raises availability on the button directly or through the provider, presses, runs past the
// press delay and then ends the video itself. The provider's call list tells whether a video was
// started, and the button's events tell whether it was paid for.
class RewardedADButtonTest : public InGameScreenTest {
protected:
    void SetUp() override {
        InGameScreenTest::SetUp();
        // The hook must be in place before StartAds, so that the ads start with this provider. It
        // fills both pointers with the same object: the inherited one for scripted calls, the
        // other for the recorded placements.
        TQSDK::SetMediationProvider(
            {sdk_testing::ScriptedProvider::kClassName,
             [this](engine::GameObject& object) -> Quorvel::HyperCasual::IAdsProvider* {
                 placements = object.AddComponent<PlacementProvider>();
                 provider = placements;
                 return placements;
             }});
        StartAds();
    }

    // A shown button with its animator on the same object.
    RewardedADButton& MakeButton(const char* name = "Button") {
        auto* object = engine::GameObject::Create(name);
        auto* b = object->AddComponent<RewardedADButton>();
        b->anim =
            object->AddComponent<engine::Animator>(Parameters({"Active", "NoThanks", "Ready", "Pressed"}));
        // The button is shown and given one step before a test gets it, so tests begin with a
        // settled button that waits for a video.
        b->SetButtonActiveStatus(true, false);
        Step();
        return *b;
    }
    int Videos() const {
        // Calls are recorded as text such as "ShowVideo:UNDEFINED"; rfind with position 0 matches
        // only at the start, which makes it a prefix test.
        return static_cast<int>(std::count_if(provider->calls.begin(), provider->calls.end(),
                                              [](const auto& c) { return c.rfind("ShowVideo:", 0) == 0; }));
    }
    // The facade reports the video's end; the result reaches the game on later frames.
    void FinishVideo(bool earned) {
        (earned ? TQSDK::VideoSuccessEvent : TQSDK::VideoCancelEvent).Invoke();
        // Several steps are run because the result is not passed on within the event itself;
        // checking payments right after Invoke would be too early.
        for (int i = 0; i < 4; ++i) Step();
    }

    // The game's rewarded ad events as "action:placement".
    static std::vector<std::string> AdEvents() {
        std::vector<std::string> out;
        // Argument 0 is the action, 1 the ad type and 3 the placement. Events of other ad types
        // are left out, so the lists compared in the tests hold rewarded videos only.
        for (const auto& call : platform::gameanalytics::GameAnalyticsSdk::Calls().CallsTo("NewAdEvent"))
            if (call.args[1].AsString() == "RewardedVideo")
                out.push_back(call.args[0].AsString() + ":" + call.args[3].AsString());
        return out;
    }

    PlacementProvider* placements = nullptr;
};

TEST_F(RewardedADButtonTest, APressWithoutAVideoOnlyTakesTheNoVideoPath) {
    MakeScreen();
    screen->noAdAnimator = MakeAnimator("NoAd", {}, {"Trigger No Ad"});
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    RewardedADButton& button = MakeButton();
    int noAd = 0, noInternet = 0, paid = 0;
    button.OnADAttempedWhenNoAD.Add([&] { ++noAd; });
    button.OnADAttempedWhenNoInternet.Add([&] { ++noInternet; });
    button.OnADViewCompleted.Add([&] { ++paid; });
    EXPECT_EQ(button.ButtonStatus(), Status::WaitingRewarded);
    EXPECT_FALSE(button.Anim()->GetBool("Ready"));

    button.OnButtonClicked();
    // A full second is longer than the half second in which other tests see a video start, so a
    // delayed start would show up here too.
    RunFor(1.0);
    EXPECT_EQ(noAd, 1);
    EXPECT_EQ(noInternet, 0);
    EXPECT_TRUE(screen->noAdAnimator->GetBool("Trigger No Ad"));
    EXPECT_FALSE(button.Anim()->GetBool("Pressed"));
    EXPECT_EQ(Videos(), 0);
    EXPECT_FALSE(button.IsWaitingForVideo());

    // With the network gone, the same press must report the missing connection and not the missing
    // video.
    engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    button.OnButtonClicked();
    EXPECT_EQ(noInternet, 1);
}

TEST_F(RewardedADButtonTest, TwoPressesWithinTheDelayStartOneVideoWithTheUndefinedPlacement) {
    RewardedADButton& button = MakeButton();
    int paid = 0;
    button.RewardedADCompleted.Add([&] { ++paid; });
    provider->videoReady = true;
    // Tells the button directly, so the test need not wait for the regular poll.
    button.RewardedVideoIsAvailable(true);
    ASSERT_TRUE(button.Anim()->GetBool("Ready"));
    // Questions from the set-up are dropped, so the counts below cover only the presses and what
    // follows from them.
    placements->asked.clear();

    button.OnButtonClicked();
    EXPECT_TRUE(button.Anim()->GetBool("Pressed"));
    Step();
    // This second press comes one step after the first, before the delay has run out, and must not
    // queue another video.
    button.OnButtonClicked();
    RunFor(0.5);
    EXPECT_EQ(Videos(), 1);
    EXPECT_EQ(provider->calls.back(), "ShowVideo:UNDEFINED");
    // The pressed state is let go once the video has started, without waiting for its end.
    EXPECT_FALSE(button.Anim()->GetBool("Pressed"));
    EXPECT_EQ(AdEvents(), std::vector<std::string>{"Show:UNDEFINED"});
    // The game asks about the general placement only (the press and the play); the facade's own
    // check before showing names the show's placement.
    EXPECT_GE(std::count(placements->asked.begin(), placements->asked.end(), "General"), 2);
    for (const std::string& p : placements->asked) EXPECT_TRUE(p == "General" || p == "UNDEFINED") << p;

    FinishVideo(true);
    // Two presses led to one video, so there is one payment.
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(AdEvents(), (std::vector<std::string>{"Show:UNDEFINED", "RewardReceived:UNDEFINED"}));
    EXPECT_FALSE(button.IsWaitingForVideo());
}

TEST_F(RewardedADButtonTest, ASingleUseButtonPaysOnceAndACancelledVideoPaysNothing) {
    RewardedADButton& button = MakeButton();
    button.singleUse = true;
    int paid = 0, spent = 0;
    button.OnADViewCompleted.Add([&] { ++paid; });
    button.RewardedButtonNoUses.Add([&] { ++spent; });
    provider->videoReady = true;
    button.RewardedVideoIsAvailable(true);

    button.OnButtonClicked();
    RunFor(0.5);
    FinishVideo(false);
    EXPECT_EQ(paid, 0);
    // A cancelled video does not use up the single use; only an earned one does.
    EXPECT_TRUE(button.CanActivate());

    // The result of a video lowers the availability; the next poll raises it again.
    button.RewardedVideoIsAvailable(true);
    button.OnButtonClicked();
    RunFor(0.5);
    FinishVideo(true);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(spent, 1);
    EXPECT_FALSE(button.CanActivate());

    // Availability is raised again on purpose, so that a missing video cannot be the reason why
    // the press does nothing. The count stays at the two videos already shown.
    button.RewardedVideoIsAvailable(true);
    button.OnButtonClicked();
    RunFor(0.5);
    EXPECT_EQ(Videos(), 2);
}

TEST_F(RewardedADButtonTest, NoThanksStaysOffAtOnceAndAfterTheButtonIsShownAgain) {
    RewardedADButton& button = MakeButton();
    // The flag is set by hand to stand for a state left over from before; showing the button must
    // clear it within the call, with no step run.
    button.Anim()->SetBool("NoThanks", true);
    button.SetButtonActiveStatus(true, false);
    EXPECT_FALSE(button.Anim()->GetBool("NoThanks"));
    EXPECT_TRUE(button.Anim()->GetBool("Active"));
    // Switching the object off and on must bring back the shown state with no-thanks still off,
    // although the test does not set the status again.
    button.gameObject().SetActive(false);
    button.gameObject().SetActive(true);
    Step();
    EXPECT_FALSE(button.Anim()->GetBool("NoThanks"));
    EXPECT_TRUE(button.Anim()->GetBool("Active"));

    button.SetButtonActiveStatus(false, false);
    EXPECT_FALSE(button.IsActive());
    // Hiding also disables the animator, and again within the call.
    EXPECT_FALSE(button.Anim()->Enabled());
}

TEST_F(RewardedADButtonTest, APressWithoutAVideoNeverPaysForAVideoAnotherButtonStarted) {
    RewardedADButton& stale = MakeButton("Stale");
    RewardedADButton& other = MakeButton("Other");
    int stalePaid = 0, otherPaid = 0;
    stale.RewardedADCompleted.Add([&] { ++stalePaid; });
    other.RewardedADCompleted.Add([&] { ++otherPaid; });
    // The stale button still believes a video is ready; the facade has none.
    stale.RewardedVideoIsAvailable(true);
    // The button goes by its own belief, so it accepts the press, but the facade is asked before
    // playing and no video starts.
    stale.OnButtonClicked();
    RunFor(0.5);
    EXPECT_EQ(Videos(), 0);
    // This is the state that matters for what follows: the facade's success event carries no
    // button, so one left waiting could take another button's result for its own.
    EXPECT_FALSE(stale.IsWaitingForVideo());

    provider->videoReady = true;
    other.RewardedVideoIsAvailable(true);
    other.OnButtonClicked();
    RunFor(0.5);
    FinishVideo(true);
    EXPECT_EQ(otherPaid, 1);
    EXPECT_EQ(stalePaid, 0);
}

TEST_F(RewardedADButtonTest, ThePollFollowsTheFacadeEverySixtyFramesAndThePicturesFollowTheStatus) {
    RewardedADButton& button = MakeButton();
    auto* loading = engine::GameObject::Create("Loading");
    auto* video = engine::GameObject::Create("Video");
    auto* object = engine::GameObject::Create("Pictures");
    // The manager is wired up while its object is off, so it has its button and both pictures when
    // it becomes active.
    object->SetActive(false);
    auto* manager = object->AddComponent<SimpleRewardedADButtonStateManager>();
    manager->rewardedADButton = &button;
    manager->loadingObject = loading;
    manager->videoObject = video;
    object->SetActive(true);
    EXPECT_TRUE(loading->ActiveSelf());
    EXPECT_FALSE(video->ActiveSelf());

    provider->videoReady = true;
    // One step more than the poll interval makes sure that a poll falls within the loop, wherever
    // the count stood. The button is told nothing directly, so the poll alone must change its
    // status.
    for (int i = 0; i < ADManager::kAvailabilityPollFrames + 1; ++i) Step();
    EXPECT_EQ(button.ButtonStatus(), Status::Rewarded);
    EXPECT_TRUE(video->ActiveSelf());
    EXPECT_FALSE(loading->ActiveSelf());
}

}  // namespace
}  // namespace screen_testing
