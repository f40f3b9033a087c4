#pragma once
// The consent statuses in the data module's default local container. This build has no data
// module: creating the store raises its "requires Data module" error, and should a data service
// ever be registered, its interface here offers no default local container, so every read answers
// `Unknown` and writes do nothing, each with the error that says why.
#include "framework/privacy/data/consent_status_data.h"

namespace Veldane::Privacy::Data {

class DataServiceConsentStatusData : public IConsentStatusData {
public:
    // Raises the missing-module error through Exceptions::Throw when no data service is registered.
    DataServiceConsentStatusData();

    engine::Task<> WaitForInitialization() override;
    ConsentStatus GetConsentStatus(ConsentType consentType) override;
    void SetConsentStatus(ConsentType consentType, ConsentStatus consentStatus) override;
    engine::Task<bool> SaveConsentStatuses() override;

private:
    // Whether a read or write can go ahead; logs why not.
    bool Validate() const;
};

}  // namespace Veldane::Privacy::Data
