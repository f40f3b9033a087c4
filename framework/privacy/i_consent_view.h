#pragma once
// A screen that decides some consent types. The consent service creates a new view object from
// its configured type name for every ask and shows it with the current states of the view's types.
#include <vector>

#include "engine/core/task.h"
#include "framework/privacy/consent_type.h"
#include "framework/privacy/consent_view_result.h"

namespace Veldane::Privacy {

class IConsentView {
public:
    virtual ~IConsentView() = default;
    virtual ConsentType SupportedConsentTypes() const = 0;
    // Completes on the main thread with the decided states, or with an error text.
    virtual engine::Task<ConsentViewResult> Show(std::vector<ConsentState> states) = 0;
};

}  // namespace Veldane::Privacy
