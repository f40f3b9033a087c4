#pragma once
// The advertising-identifier consent is the platform's to decide: this view returns the states
// it was given, unchanged, so asking for that consent never changes it.
#include "framework/privacy/i_consent_view.h"

namespace Veldane::Privacy {

class AdvertisingIdentifierConsentView : public IConsentView {
public:
    ConsentType SupportedConsentTypes() const override { return ConsentType::AdvertisingIdentifier; }
    engine::Task<ConsentViewResult> Show(std::vector<ConsentState> states) override;
};

}  // namespace Veldane::Privacy
