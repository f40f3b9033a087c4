/*
 * Each step copies the settings under the store lock, hands the caller an operation at once and
 * schedules a closure that completes it later. The settings, call log, token counter and card
 * count form one state shared by all managers, while each manager keeps its own set of unused
 * tokens. A token enters that set when the request's answer runs and leaves it as soon as a launch
 * is called, so a launch has to wait for the request to be done.
 */
#include "platform/storereview/review_manager.h"

#include <atomic>
#include <string>

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/core/runtime_state.h"
#include "platform/simulation/scheduled_answer.h"

namespace platform::storereview {

namespace {

// The mutex covers settings and nextToken; cardsShown is atomic because it is raised and read
// without that lock.
struct Store {
    std::mutex mutex;
    StoreReviewSettings settings;
    simulation::CallLog calls;
    // Starts at 1, so a default ReviewInfo (token 0) matches no token given out.
    int64_t nextToken = 1;
    std::atomic<int> cardsShown{0};
};

Store& S() {
    return engine::RuntimeState<Store>();
}

}  // namespace

bool ReviewOperation::IsDone() const {
    std::lock_guard lock(mutex);
    return done;
}

ReviewErrorCode ReviewOperation::Error() const {
    std::lock_guard lock(mutex);
    return error;
}

ReviewInfo ReviewOperation::GetResult() const {
    std::lock_guard lock(mutex);
    return result;
}

void ReviewOperation::Complete(ReviewErrorCode code, ReviewInfo info) {
    std::lock_guard lock(mutex);
    // The first answer wins; a later Complete changes nothing a poller has already seen.
    if (done) return;
    done = true;
    error = code;
    result = code == ReviewErrorCode::NoError ? info : ReviewInfo{};
}

ReviewManager::ReviewManager() : tokens(std::make_shared<Tokens>()) {}

std::shared_ptr<ReviewOperation> ReviewManager::RequestReviewFlow() {
    Store& s = S();
    s.calls.Record("RequestReviewFlow");
    auto operation = std::make_shared<ReviewOperation>();
    StoreReviewSettings settings;
    int64_t token = 0;
    {
        std::lock_guard lock(s.mutex);
        settings = s.settings;
        token = s.nextToken++;
    }
    switch (settings.request) {
        case AnswerMode::Succeed:
            simulation::ScheduleAnswer(settings.latencySeconds, [operation, token, tokens = tokens] {
                {
                    std::lock_guard lock(tokens->mutex);
                    tokens->unused.insert(token);
                }
                operation->Complete(ReviewErrorCode::NoError, ReviewInfo{token});
            });
            break;
        case AnswerMode::Fail:
            simulation::ScheduleAnswer(settings.latencySeconds, [operation, code = settings.requestError] {
                operation->Complete(code);
            });
            break;
        case AnswerMode::Silent:
            break;
    }
    return operation;
}

std::shared_ptr<ReviewOperation> ReviewManager::LaunchReviewFlow(const ReviewInfo& info) {
    Store& s = S();
    s.calls.Record("LaunchReviewFlow", {info.token});
    auto operation = std::make_shared<ReviewOperation>();
    const StoreReviewSettings settings = Settings();
    bool valid = false;
    {
        std::lock_guard lock(tokens->mutex);
        // Checks and spends the token in one locked step, even if the launch then fails or stays
        // silent. Launching token 1 twice erases 1 entry, then 0, so the second launch is invalid.
        valid = tokens->unused.erase(info.token) == 1;
    }
    // Tested before the launch mode, so a bad token is answered even when launches are set to
    // Silent.
    if (!valid) {
        simulation::ScheduleAnswer(settings.latencySeconds,
                                   [operation] { operation->Complete(ReviewErrorCode::InvalidRequest); });
        return operation;
    }
    switch (settings.launch) {
        case AnswerMode::Succeed:
            simulation::ScheduleAnswer(settings.latencySeconds, [operation] {
                // Counted before Complete, so whoever sees the operation done also sees the new
                // count.
                S().cardsShown.fetch_add(1);
                engine::Debug::Log("Store review: showing the review card of " +
                                   engine::Application::Identifier());
                operation->Complete(ReviewErrorCode::NoError);
            });
            break;
        case AnswerMode::Fail:
            simulation::ScheduleAnswer(settings.latencySeconds, [operation, code = settings.launchError] {
                operation->Complete(code);
            });
            break;
        case AnswerMode::Silent:
            break;
    }
    return operation;
}

void ReviewManager::Configure(StoreReviewSettings settings) {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    s.settings = settings;
}

StoreReviewSettings ReviewManager::Settings() {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    return s.settings;
}

simulation::CallLog& ReviewManager::Calls() {
    return S().calls;
}

int ReviewManager::CardsShown() {
    return S().cardsShown.load();
}

}  // namespace platform::storereview
