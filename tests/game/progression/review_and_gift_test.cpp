// The store-review prompt and the gift screen's showing and hiding.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "game/progression/review_utility.h"
#include "game/screens/in_game_canvas.h"
#include "game/screens/present_controller.h"
#include "game/screens/present_unlock_canvas.h"
#include "game/screens/ui_canvas_manager.h"
#include "platform/storereview/review_manager.h"
#include "tests/game/progression/progression_test_support.h"

namespace progression::testing {
namespace {

using platform::storereview::AnswerMode;
using platform::storereview::ReviewErrorCode;
using platform::storereview::ReviewManager;
using platform::storereview::StoreReviewSettings;

// The log capture is a member, and gtest builds a new fixture for each test, so a test starts
// counting errors from its own capture. The two-case test below shares one fixture and has to
// clear the log itself.
class ReviewUtilityTest : public ProgressionTest {
protected:
    // Adds the prompt as the level flow does and runs a few frames.
    void Ask(StoreReviewSettings settings) {
        // Latency is forced to zero whatever the caller passed, so the six frames, 0.75 seconds in
        // all, are enough for both store answers. A prompt still waiting afterwards is waiting on
        // the answer mode, not on the clock.
        settings.latencySeconds = 0.0;
        ReviewManager::Configure(settings);
        // Adding the component is the only trigger; the frames then carry it through request,
        // launch and card. The manager is configured first so that the request meets these
        // settings.
        engine::GameObject::Create("GameManager")->AddComponent<ReviewUtility>();
        Frames(6, 0.125f);
    }

    engine::LogCapture log;
};

TEST_F(ReviewUtilityTest, AWorkingStoreShowsTheCardOnceAndReportsNothing) {
    Ask({});
    EXPECT_EQ(ReviewManager::Calls().Count("RequestReviewFlow"), 1);
    EXPECT_EQ(ReviewManager::Calls().Count("LaunchReviewFlow"), 1);
    EXPECT_EQ(ReviewManager::CardsShown(), 1);
    EXPECT_EQ(log.Count(engine::LogType::Error), 0);
}

TEST_F(ReviewUtilityTest, AFailedStepReportsItsOwnErrorCodeAndStops) {
    struct Case {
        AnswerMode request, launch;
        const char* reported;
        // Launch calls expected: 0 when the request already failed, 1 when the launch itself was
        // reached and failed.
        int launches;
    };
    const Case cases[] = {
        {AnswerMode::Fail, AnswerMode::Succeed, "StoreNotFound", 0},
        // The launch's code, not the request's.
        {AnswerMode::Succeed, AnswerMode::Fail, "InternalError", 1},
    };
    for (const Case& c : cases) {
        ReviewManager::Calls().Clear();  // each case counts its own launches
        // Without this, the second case would still find "StoreNotFound" from the first and its
        // absence check would fail.
        log.Clear();
        StoreReviewSettings s;
        s.request = c.request;
        s.launch = c.launch;
        // Both codes are set in both cases, though only one step fails. The code found in the log
        // therefore tells which step's answer was reported.
        s.requestError = ReviewErrorCode::StoreNotFound;
        s.launchError = ReviewErrorCode::InternalError;
        Ask(s);
        EXPECT_EQ(ReviewManager::Calls().Count("LaunchReviewFlow"), c.launches) << c.reported;
        EXPECT_TRUE(log.Contains(c.reported)) << c.reported;
        // Picks the code of the step that did not fail. With launches 0 the request failed, so
        // "InternalError" must be absent; with launches 1 it is "StoreNotFound".
        EXPECT_FALSE(log.Contains(c.launches ? "StoreNotFound" : "InternalError")) << c.reported;
        EXPECT_EQ(log.Count(engine::LogType::Error), 1) << c.reported;
        EXPECT_EQ(ReviewManager::CardsShown(), 0);
    }
}

TEST_F(ReviewUtilityTest, AStoreThatNeverAnswersLeavesThePromptWaitingQuietly) {
    StoreReviewSettings s;
    // A silent request neither succeeds nor fails, so the flow must not go on to the launch and
    // must not log the wait as an error.
    s.request = AnswerMode::Silent;
    Ask(s);
    EXPECT_EQ(ReviewManager::Calls().Count("LaunchReviewFlow"), 0);
    EXPECT_EQ(log.Count(engine::LogType::Error), 0);
}

class PresentUnlockCanvasTest : public ProgressionTest {};

TEST_F(PresentUnlockCanvasTest, ShowingHidesThePlayGroupAndHidingDestroysTheWholeBox) {
    auto* inPlay = engine::GameObject::Create("StrictlyInGame");
    auto* inGame = engine::GameObject::Create("InGameCanvas")->AddComponent<InGameCanvas>();
    inGame->strictlyInGameParent = inPlay;
    auto* screen = engine::GameObject::Create("PresentUnlockCanvas")->AddComponent<PresentUnlockCanvas>();
    auto* registry = engine::GameObject::Create("UICanvasManager")->AddComponent<UICanvasManager>();
    registry->allCanvases = {inGame, screen};

    auto* boxRoot = engine::GameObject::Create("PresentRoot");
    auto* box = engine::GameObject::Create("Present");
    // The box hangs under a separate root so that the test can tell the removal of the whole
    // hierarchy from the removal of the box alone.
    box->transform().SetParent(&boxRoot->transform());
    auto* present = box->AddComponent<PresentController>();
    // A real skin is needed here: a box initialized with null destroys itself, as the next test
    // shows, and nothing would be left for Deactivate to remove.
    present->Initialize(std::make_shared<Skin>());
    Frames(1, 0.125f);

    screen->Activate();
    EXPECT_TRUE(screen->gameObject().ActiveSelf());
    EXPECT_FALSE(inPlay->ActiveSelf());
    // Showing the screen is not the same as opening the present; the opened state must still be
    // false.
    EXPECT_FALSE(screen->HasOpened());

    // The box is handed over only after the screen is shown. Deactivate starts from this reference
    // and must remove the parent too, which is why PresentRoot is looked up afterwards.
    screen->Present = present;
    screen->Deactivate();
    Frames(1, 0.125f);
    EXPECT_FALSE(screen->gameObject().ActiveSelf());
    EXPECT_FALSE(engine::GameObject::Find("PresentRoot"));
    EXPECT_FALSE(screen->Present);
}

TEST_F(PresentUnlockCanvasTest, ABoxGivenNoSkinDestroysItself) {
    auto* present = engine::GameObject::Create("Present")->AddComponent<PresentController>();
    // The reference turns false once the component is gone. The raw pointer could not be tested
    // after destruction.
    engine::Ref<PresentController> ref(present);
    present->Initialize(nullptr);
    Frames(1, 0.125f);
    EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace progression::testing
