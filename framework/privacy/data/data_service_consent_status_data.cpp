/*
 * Every read, write and save goes through `Validate`, which has no path that returns true, so the
 * calls differ only in what they answer after the error is logged.
 */
#include "framework/privacy/data/data_service_consent_status_data.h"

#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/utilities/exceptions.h"

namespace Veldane::Privacy::Data {

namespace {

// Asks the core each time and keeps no pointer, so the answer follows the service's current
// registration.
bool HasDataService() {
    return Core::GetService<Veldane::Data::IDataService>() != nullptr;
}

}  // namespace

// Throwing here means no half-working store exists; `ConsentStatusController` catches the error
// and runs without a store.
DataServiceConsentStatusData::DataServiceConsentStatusData() {
    if (!HasDataService())
        Exceptions::Throw(
            InvalidOperationException("DataServiceConsentStatusData requires Data module that is not "
                                      "installed. Either install Data module "
                                      "or change '$consentStatusDataTypeName' in '$ConsentConfigNode'."));
}

bool DataServiceConsentStatusData::Validate() const {
    if (!HasDataService()) {
        // Logged on each call, with no once-per-process limit like the one in `ReadStoredStatus`.
        Log::ErrorFormat("{0} not found. Make sure Data module is installed when using '{1}'.",
                         "IDataService", "DataServiceConsentStatusData");
        return false;
    }
    // The data service interface of this build names no default local container.
    Log::ErrorFormat("{0} requires '{1}' to be set. Setting/Getting status of consents will not work.",
                     "DataServiceConsentStatusData", "DefaultLocalContainerKey");
    return false;
}

engine::Task<> DataServiceConsentStatusData::WaitForInitialization() {
    return engine::CompletedTask();
}

ConsentStatus DataServiceConsentStatusData::GetConsentStatus(ConsentType) {
    // Called for its log line; the result is dropped because the answer is `Unknown` either way.
    Validate();
    return ConsentStatus::Unknown;
}

void DataServiceConsentStatusData::SetConsentStatus(ConsentType, ConsentStatus) {
    Validate();
}

engine::Task<bool> DataServiceConsentStatusData::SaveConsentStatuses() {
    // The false from `Validate` becomes the save result, so the caller learns that nothing was
    // kept.
    return engine::FromResult(Validate());
}

}  // namespace Veldane::Privacy::Data
