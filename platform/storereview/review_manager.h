#pragma once
// The simulated in-app store-review plugin: the store's review card behind the two-step flow the
// game drives. `RequestReviewFlow` asks the store for a review token (`ReviewInfo`);
// `LaunchReviewFlow` with that token shows the card. Each step gives an operation that completes
// later, by a frame of the engine after the configured latency, never inside the call; a silent
// step never completes. A token is good for one launch from the manager that requested it; any
// other launch fails with InvalidRequest, as the store refuses it.
//
// Instead of showing a card, the plugin logs what it would show ("Store review: showing the
// review card of com.example.game"). Every call is recorded for tests: "RequestReviewFlow" () and
// "LaunchReviewFlow" (token). The store reports no result of the card itself: a launch that
// completes without error says only that the flow ran, not that the player rated.
//
// Configured from content/platform.json (see StoreReviewSettings). Operations may be polled from
// any thread; managers are made and called on the main thread.
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>

#include "platform/simulation/call_log.h"
#include "platform/storereview/review_error_code.h"
#include "platform/storereview/store_review_settings.h"

namespace platform::storereview {

// The store's permission to show the card once. Opaque to the game.
struct ReviewInfo {
    int64_t token = 0;
};

// One step of the flow: done once the store has answered.
class ReviewOperation {
public:
    bool IsDone() const;
    // NoError when the step succeeded; meaningful once done.
    ReviewErrorCode Error() const;
    // The token of a successful request; empty for a launch or a failure.
    ReviewInfo GetResult() const;

    void Complete(ReviewErrorCode error, ReviewInfo result = {});

private:
    mutable std::mutex mutex;
    bool done = false;
    ReviewErrorCode error = ReviewErrorCode::NoError;
    ReviewInfo result;
};

class ReviewManager {
public:
    ReviewManager();

    std::shared_ptr<ReviewOperation> RequestReviewFlow();
    std::shared_ptr<ReviewOperation> LaunchReviewFlow(const ReviewInfo& info);

    // The simulation.
    static void Configure(StoreReviewSettings settings);
    static StoreReviewSettings Settings();
    static simulation::CallLog& Calls();
    // How many review cards were shown.
    static int CardsShown();
    // Default settings, no calls, no cards.

private:
    // Tokens this manager was given and has not launched yet; shared with pending answers, which
    // may outlive the manager.
    struct Tokens {
        std::mutex mutex;
        std::set<int64_t> unused;
    };
    std::shared_ptr<Tokens> tokens;
};

}  // namespace platform::storereview
