/*
 * Maps each AnswerMode to its settings word and back; the two functions must agree, so a new mode
 * needs a line in both.
 */
#include "platform/simulation/answer_mode.h"

namespace platform::simulation {

std::string_view AnswerModeName(AnswerMode mode) {
    switch (mode) {
        case AnswerMode::Succeed:
            return "succeed";
        case AnswerMode::Fail:
            return "fail";
        case AnswerMode::Silent:
            return "silent";
    }
    return "succeed";
}

// The match is exact, so "Fail" gives nothing.
std::optional<AnswerMode> ParseAnswerMode(std::string_view text) {
    if (text == "succeed") return AnswerMode::Succeed;
    if (text == "fail") return AnswerMode::Fail;
    if (text == "silent") return AnswerMode::Silent;
    return std::nullopt;
}

}  // namespace platform::simulation
