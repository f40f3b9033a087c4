#pragma once
// The consent statuses in the engine's preference store, one integer per type under
// "consent_status_" + the type's name. The store writes through, so saving has nothing to do.
#include "framework/privacy/data/consent_status_data.h"

namespace Veldane::Privacy::Data {

class PlayerPrefsConsentStatusData : public IConsentStatusData {
public:
    engine::Task<> WaitForInitialization() override;
    ConsentStatus GetConsentStatus(ConsentType consentType) override;
    void SetConsentStatus(ConsentType consentType, ConsentStatus consentStatus) override;
    engine::Task<bool> SaveConsentStatuses() override;
};

}  // namespace Veldane::Privacy::Data
