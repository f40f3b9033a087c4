/*
 * Runs the store's review flow as a coroutine begun in Start: request, wait, launch, wait. An
 * error at either step goes to Report and ends the flow.
 */
#include "game/progression/review_utility.h"

#include <string>

#include "engine/core/debug.h"

using platform::storereview::ReviewErrorCode;

ReviewUtility::~ReviewUtility() = default;

void ReviewUtility::Start() {
    StartCoroutine(RequestReview());
}

engine::Routine ReviewUtility::RequestReview() {
    // Held in a member rather than a local of the coroutine, so other code can reach it while the
    // flow waits.
    reviewManager = std::make_unique<platform::storereview::ReviewManager>();
    auto request = reviewManager->RequestReviewFlow();
    co_await request;
    if (request->Error() != ReviewErrorCode::NoError) {
        Report(request->Error());
        co_return;
    }
    // The launch needs the request's result, which is read only after the error check above.
    auto launch = reviewManager->LaunchReviewFlow(request->GetResult());
    co_await launch;
    if (launch->Error() != ReviewErrorCode::NoError) Report(launch->Error());
}

void ReviewUtility::Report(ReviewErrorCode code) {
    // The game-analytics SDK has no error event yet; until it has, the code goes to the log.
    engine::Debug::LogError(std::string(platform::storereview::Name(code)), this);
}
