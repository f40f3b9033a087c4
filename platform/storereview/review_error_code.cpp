/*
 * Converts a ReviewErrorCode to its member name and back by searching one shared table, so both
 * directions agree.
 */
#include "platform/storereview/review_error_code.h"

#include <array>
#include <utility>

namespace platform::storereview {

namespace {

// A new code needs a row here and a larger array size.
constexpr std::array<std::pair<ReviewErrorCode, std::string_view>, 6> kNames{{
    {ReviewErrorCode::NoError, "NoError"},
    {ReviewErrorCode::StoreNotFound, "StoreNotFound"},
    {ReviewErrorCode::NetworkError, "NetworkError"},
    {ReviewErrorCode::InvalidRequest, "InvalidRequest"},
    {ReviewErrorCode::InternalError, "InternalError"},
    {ReviewErrorCode::ErrorType, "ErrorType"},
}};

}  // namespace

std::string_view Name(ReviewErrorCode code) {
    for (const auto& [c, name] : kNames)
        if (c == code) return name;
    // A value without a row, such as 9 cast to the enum, is named like the general failure.
    return "ErrorType";
}

std::optional<ReviewErrorCode> ParseReviewErrorCode(std::string_view text) {
    for (const auto& [c, name] : kNames)
        if (name == text) return c;
    return std::nullopt;
}

}  // namespace platform::storereview
