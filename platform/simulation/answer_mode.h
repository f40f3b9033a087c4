#pragma once
// How a simulated plugin answers a request: as the real one does when it works, with the failure
// the real one reports, or never (a plugin that hangs or a service that never replies).
#include <optional>
#include <string_view>

namespace platform::simulation {

enum class AnswerMode { Succeed, Fail, Silent };

std::string_view AnswerModeName(AnswerMode mode);
// "succeed", "fail" or "silent"; anything else is nothing.
std::optional<AnswerMode> ParseAnswerMode(std::string_view text);

}  // namespace platform::simulation
