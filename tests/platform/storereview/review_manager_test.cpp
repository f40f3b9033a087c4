/*
 * Checks the simulated store-review flow, in which a manager first requests a token and then
 * launches the review card with it. Both steps return an operation that is completed on a later
 * frame, so the tests step the runtime before they read a result. Settings, the call log and the
 * count of cards belong to ReviewManager as a class, while a token is good only for the manager
 * that requested it. The settings tests check that bad values are logged and replaced by defaults.
 */
#include "platform/storereview/review_manager.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/core/runtime.h"

namespace platform::storereview {
namespace {

TEST(StoreReviewSettingsTest, ReadsItsSectionAndKeepsDefaultsOnBadValues) {
    const StoreReviewSettings defaults = StoreReviewSettings::FromJson(nullptr);
    EXPECT_EQ(defaults.request, AnswerMode::Succeed);
    EXPECT_EQ(defaults.launch, AnswerMode::Succeed);

    const auto full = StoreReviewSettings::FromJson(nlohmann::json::parse(
        R"({"request": "fail", "launch": "silent", "requestError": "StoreNotFound",
            "launchError": "ErrorType", "latencySeconds": 1.5})"));
    EXPECT_EQ(full.request, AnswerMode::Fail);
    EXPECT_EQ(full.launch, AnswerMode::Silent);
    EXPECT_EQ(full.requestError, ReviewErrorCode::StoreNotFound);
    EXPECT_EQ(full.launchError, ReviewErrorCode::ErrorType);
    EXPECT_DOUBLE_EQ(full.latencySeconds, 1.5);

    // A failure configured as "no error" would read as success; it is refused like any bad value.
    for (const char* bad :
         {R"({"requestError": "NoError"})", R"({"requestError": 3})", R"({"launchError": "networkerror"})",
          R"({"request": "maybe"})", R"({"latencySeconds": -1})", R"([1, 2])"}) {
        // A new capture for each case, so every bad value has to log its own error. Error codes
        // are accepted only by their exact name: the number 3 and the lower-case "networkerror"
        // are both refused.
        engine::LogCapture log;
        const auto s = StoreReviewSettings::FromJson(nlohmann::json::parse(bad));
        EXPECT_GE(log.Count(engine::LogType::Error), 1) << bad;
        EXPECT_EQ(s.request, defaults.request) << bad;
        EXPECT_EQ(s.requestError, defaults.requestError) << bad;
        EXPECT_EQ(s.launchError, defaults.launchError) << bad;
        EXPECT_DOUBLE_EQ(s.latencySeconds, defaults.latencySeconds) << bad;
    }
}

class ReviewManagerTest : public ::testing::Test {
protected:
    ReviewManagerTest() {
        engine::Debug::SetEchoToStderr(false);
        // With no latency an answer is due on the next frame, so one Step is enough throughout
        // these tests. The runtime member is already built when this runs.
        Set([](StoreReviewSettings& s) { s.latencySeconds = 0.0; });
    }
    ~ReviewManagerTest() override { engine::Debug::SetEchoToStderr(true); }
    // Reads the current settings, changes them and puts them back, so successive calls in a test
    // add up. The plain function pointer takes only lambdas without captures.
    static void Set(void (*change)(StoreReviewSettings&)) {
        StoreReviewSettings s = ReviewManager::Settings();
        change(s);
        ReviewManager::Configure(s);
    }
    void Step() { runtime.Step(0.125f); }

    // A token granted by `manager`'s store.
    ReviewInfo Granted(ReviewManager& manager) {
        auto request = manager.RequestReviewFlow();
        Step();
        EXPECT_TRUE(request->IsDone());
        EXPECT_EQ(request->Error(), ReviewErrorCode::NoError);
        return request->GetResult();
    }

    engine::Runtime runtime;
    engine::LogCapture log;
};

TEST_F(ReviewManagerTest, AWorkingFlowAnswersOnALaterFrameAndShowsTheCardOnce) {
    ReviewManager manager;
    auto request = manager.RequestReviewFlow();
    EXPECT_FALSE(request->IsDone());  // never inside the call
    Step();
    ASSERT_TRUE(request->IsDone());
    ASSERT_EQ(request->Error(), ReviewErrorCode::NoError);

    auto launch = manager.LaunchReviewFlow(request->GetResult());
    EXPECT_FALSE(launch->IsDone());
    // The card is counted when the launch is answered, not when it is asked for.
    EXPECT_EQ(ReviewManager::CardsShown(), 0);
    Step();
    ASSERT_TRUE(launch->IsDone());
    EXPECT_EQ(launch->Error(), ReviewErrorCode::NoError);
    EXPECT_EQ(ReviewManager::CardsShown(), 1);
    EXPECT_TRUE(log.ContainsSubstring("Store review: showing the review card"));

    const auto calls = ReviewManager::Calls().Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].method, "RequestReviewFlow");
    EXPECT_EQ(calls[1].method, "LaunchReviewFlow");
    // The launch is logged with the token it was given, which ties it to the request before it.
    EXPECT_EQ(calls[1].args.at(0).AsLong(), request->GetResult().token);
}

TEST_F(ReviewManagerTest, ScriptedFailuresReportTheirOwnCodeAndSilenceNeverAnswers) {
    Set([](StoreReviewSettings& s) {
        s.request = AnswerMode::Fail;
        s.requestError = ReviewErrorCode::StoreNotFound;
    });
    ReviewManager manager;
    auto failed = manager.RequestReviewFlow();
    Step();
    ASSERT_TRUE(failed->IsDone());
    EXPECT_EQ(failed->Error(), ReviewErrorCode::StoreNotFound);
    // A failed request still has a result to read, but its token is 0, which is not a usable one.
    EXPECT_EQ(failed->GetResult().token, 0);

    Set([](StoreReviewSettings& s) {
        s.request = AnswerMode::Succeed;
        s.launch = AnswerMode::Fail;
        s.launchError = ReviewErrorCode::NetworkError;
    });
    // The request has to succeed for the launch to be reached, so only the launch is scripted to
    // fail here.
    auto launchFailed = manager.LaunchReviewFlow(Granted(manager));
    Step();
    ASSERT_TRUE(launchFailed->IsDone());
    EXPECT_EQ(launchFailed->Error(), ReviewErrorCode::NetworkError);

    Set([](StoreReviewSettings& s) { s.request = AnswerMode::Silent; });
    auto silent = manager.RequestReviewFlow();
    // Twenty frames where one would do for an answer.
    for (int i = 0; i < 20; ++i) Step();
    EXPECT_FALSE(silent->IsDone());
    // The failed launch above did not count as a shown card either.
    EXPECT_EQ(ReviewManager::CardsShown(), 0);
}

TEST_F(ReviewManagerTest, ATokenShowsOneCardAndOnlyFromTheManagerThatAskedForIt) {
    ReviewManager manager;
    ReviewManager other;
    const ReviewInfo token = Granted(manager);

    // One token comes from a different manager, the other is empty. Both are refused through the
    // operation on a later frame, like any other answer.
    const std::shared_ptr<ReviewOperation> refused[] = {other.LaunchReviewFlow(token),
                                                        manager.LaunchReviewFlow(ReviewInfo{})};
    auto first = manager.LaunchReviewFlow(token);
    // Asked for before the first launch has been answered: the token is already spent, so this one
    // is refused although no card has been shown yet.
    auto again = manager.LaunchReviewFlow(token);
    Step();
    for (const auto& op : refused) {
        ASSERT_TRUE(op->IsDone());
        EXPECT_EQ(op->Error(), ReviewErrorCode::InvalidRequest);
    }
    EXPECT_EQ(first->Error(), ReviewErrorCode::NoError);
    EXPECT_EQ(again->Error(), ReviewErrorCode::InvalidRequest);
    EXPECT_EQ(ReviewManager::CardsShown(), 1);
}

TEST_F(ReviewManagerTest, AnAnswerDueAfterTheManagerIsGoneIsStillSafe) {
    std::shared_ptr<ReviewOperation> request;
    {
        ReviewManager manager;
        request = manager.RequestReviewFlow();
    }
    // The manager was destroyed at the end of the block with its answer still due. The operation
    // is shared, so it is still completed for the caller who holds it.
    Step();
    EXPECT_TRUE(request->IsDone());
}

}  // namespace
}  // namespace platform::storereview
