#pragma once
// What asking for consent gave: the states the views returned, or an error text. A result is a
// success exactly when its error is empty.
#include <optional>
#include <string>
#include <vector>

#include "framework/privacy/consent_type.h"

namespace Veldane::Privacy {

class ConsentViewResult {
public:
    explicit ConsentViewResult(std::vector<ConsentState> consentsStates)
        : states(std::move(consentsStates)) {}
    explicit ConsentViewResult(std::string error) : error(std::move(error)) {}

    // Empty on success.
    const std::string& Error() const { return error; }
    // Absent when the result was built from an error.
    const std::optional<std::vector<ConsentState>>& ConsentsStates() const { return states; }
    bool IsSuccess() const { return error.empty(); }

private:
    std::string error;
    std::optional<std::vector<ConsentState>> states;
};

}  // namespace Veldane::Privacy
