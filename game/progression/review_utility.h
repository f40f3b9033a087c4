#pragma once
// Asks the player for a store review once: added to the level flow's object when the remote
// rules say so, it runs the store's two-step review flow when it starts. A failure is reported
// and not retried; the level flow has already stored that the player was asked.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "platform/storereview/review_manager.h"

class ReviewUtility : public engine::Component {
public:
    ~ReviewUtility() override;
    void Start() override;

    // Created when the flow starts.
    std::unique_ptr<platform::storereview::ReviewManager> reviewManager;

private:
    engine::Routine RequestReview();
    void Report(platform::storereview::ReviewErrorCode code);
};
