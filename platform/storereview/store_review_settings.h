#pragma once
// Settings of the simulated store-review plugin, from the "storeReview" section of
// content/platform.json:
//   "storeReview": {
//     "request": "succeed",           // "succeed", "fail" or "silent" (never answers)
//     "launch": "succeed",
//     "requestError": "NetworkError", // the code a failing request reports
//     "launchError": "InternalError", // the code a failing launch reports
//     "latencySeconds": 0.2
//   }
#include <nlohmann/json.hpp>

#include "platform/simulation/answer_mode.h"
#include "platform/storereview/review_error_code.h"

namespace platform::storereview {

using simulation::AnswerMode;

struct StoreReviewSettings {
    AnswerMode request = AnswerMode::Succeed;
    AnswerMode launch = AnswerMode::Succeed;
    ReviewErrorCode requestError = ReviewErrorCode::NetworkError;
    ReviewErrorCode launchError = ReviewErrorCode::InternalError;
    double latencySeconds = 0.2;

    // An absent section gives the defaults; wrong kinds are logged and keep them.
    static StoreReviewSettings FromJson(const nlohmann::json& section);
};

}  // namespace platform::storereview
