#pragma once
// Routes statuses to their source: the advertising-identifier consent to the platform source, the
// other types to the configured store. A missing store or source reads `Unknown` and ignores
// writes. Main thread only.
#include <memory>
#include <string>

#include "engine/core/event.h"
#include "engine/core/task.h"
#include "framework/privacy/consent_type.h"
#include "framework/privacy/data/consent_status_data.h"

namespace Veldane::Privacy::Data {

class ConsentStatusController {
public:
    // Creates the store from `consentStatusDataTypeName`, and the first registered
    // advertising-identifier source.
    explicit ConsentStatusController(const std::string& consentStatusDataTypeName);
    ConsentStatusController(const ConsentStatusController&) = delete;
    ConsentStatusController& operator=(const ConsentStatusController&) = delete;

    engine::LockedEvent<ConsentType, ConsentStatus>& ConsentStatusChanged() { return consentStatusChanged; }

    ConsentStatus GetConsentStatus(ConsentType consentType);
    void SetConsentStatus(ConsentType consentType, ConsentStatus consentStatus);
    engine::Task<bool> SaveConsentStatuses();
    // The source's wait (when there is one), then the store's.
    engine::Task<> WaitForInitialization();

    const std::shared_ptr<IConsentStatusData>& ConsentStatusData() const { return consentStatusData; }
    const std::shared_ptr<IAdvertisingIdentifierStatusData>& AdvertisingIdentifierStatusData() const {
        return advertisingIdentifierStatusData;
    }

private:
    std::shared_ptr<IConsentStatusData> consentStatusData;
    std::shared_ptr<IAdvertisingIdentifierStatusData> advertisingIdentifierStatusData;
    engine::LockedEvent<ConsentType, ConsentStatus> consentStatusChanged;
    engine::Subscription sourceSubscription;
};

}  // namespace Veldane::Privacy::Data
