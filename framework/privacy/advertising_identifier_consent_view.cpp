/*
 * Shows no dialog and waits for nothing: the passed states come back unchanged in a completed
 * task.
 */
#include "framework/privacy/advertising_identifier_consent_view.h"

namespace Veldane::Privacy {

engine::Task<ConsentViewResult> AdvertisingIdentifierConsentView::Show(std::vector<ConsentState> states) {
    return engine::FromResult(ConsentViewResult(std::move(states)));
}

}  // namespace Veldane::Privacy
