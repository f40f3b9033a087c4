#pragma once
// The outcome codes of the store's in-app review flow, as its engine plugin reports them.
#include <optional>
#include <string_view>

namespace platform::storereview {

enum class ReviewErrorCode {
    NoError = 0,
    StoreNotFound = 1,  // no store app on the device
    NetworkError = 2,
    InvalidRequest = 3,  // e.g. a review token launched twice or from another manager
    InternalError = 4,
    ErrorType = 5,  // any other failure of the flow
};

// The member name ("NetworkError"), which is what the game reports.
std::string_view Name(ReviewErrorCode code);
// The member name back; anything else is nothing.
std::optional<ReviewErrorCode> ParseReviewErrorCode(std::string_view text);

}  // namespace platform::storereview
