/*
 * Keeps two sources behind one interface, both made in the constructor and either of them possibly
 * null afterwards, so the methods test the pointer before using it. One comparison with
 * `AdvertisingIdentifier` decides which source a read or write goes to. Changes announced by the
 * platform source are raised again on the controller's own event with the type added, while a
 * write to the store raises nothing here.
 */
#include "framework/privacy/data/consent_status_controller.h"

#include <exception>

#include "framework/logging/log.h"
#include "framework/utilities/errors.h"
#include "framework/utilities/reflection_utility.h"

namespace Veldane::Privacy::Data {

using Utility::ReflectionUtility;

ConsentStatusController::ConsentStatusController(const std::string& consentStatusDataTypeName) {
    // A store that fails while being made (the data store without its module) counts as none.
    try {
        consentStatusData =
            ReflectionUtility::CreateInstanceAs<IConsentStatusData>(consentStatusDataTypeName);
    } catch (const Exception& error) {
        Log::Error(error.Message());
        consentStatusData = nullptr;
    }
    // Reached both when creation returned null and when it threw; a throw therefore logs two
    // errors, its own message and this one.
    if (!consentStatusData)
        Log::ErrorFormat(
            "{0} could not create instance of '{1}'. Consent statuses won't be saved. Check '{2}'",
            "ConsentStatusController", consentStatusDataTypeName, "ConsentConfigNode");

    const auto sources = ReflectionUtility::GetInheritingTypes<IAdvertisingIdentifierStatusData>();
    if (sources.empty()) {
        Log::WarningFormat(
            "{0} could not find implementation of '{1}' for current platform. Status of "
            "AdvertisingIdentifier consent "
            "will stay Unknown.",
            "ConsentStatusController", "IAdvertisingIdentifierStatusData");
        return;
    }
    // Only the first registered source is used; further ones are ignored.
    advertisingIdentifierStatusData =
        ReflectionUtility::CreateInstance(*sources.front()).As<IAdvertisingIdentifierStatusData>();
    if (!advertisingIdentifierStatusData) return;
    // The handler holds a raw pointer to the event member. Members are destroyed in reverse order,
    // so `sourceSubscription` must stay declared after `consentStatusChanged` to go first.
    sourceSubscription = advertisingIdentifierStatusData->ConsentStatusChanged().Subscribe(
        [event = &consentStatusChanged](ConsentStatus status) {
            event->Invoke(ConsentType::AdvertisingIdentifier, status);
        });
}

ConsentStatus ConsentStatusController::GetConsentStatus(ConsentType consentType) {
    // An equality test, not a mask test: a mask that joins `AdvertisingIdentifier` with another
    // type goes to the store.
    if (consentType == ConsentType::AdvertisingIdentifier)
        return advertisingIdentifierStatusData ? advertisingIdentifierStatusData->GetConsentStatus()
                                               : ConsentStatus::Unknown;
    return consentStatusData ? consentStatusData->GetConsentStatus(consentType) : ConsentStatus::Unknown;
}

void ConsentStatusController::SetConsentStatus(ConsentType consentType, ConsentStatus consentStatus) {
    if (consentType == ConsentType::AdvertisingIdentifier) {
        if (advertisingIdentifierStatusData) advertisingIdentifierStatusData->SetConsentStatus(consentStatus);
        // Returns even without a source, so this consent never lands in the store.
        return;
    }
    if (consentStatusData) consentStatusData->SetConsentStatus(consentType, consentStatus);
}

engine::Task<bool> ConsentStatusController::SaveConsentStatuses() {
    // Only the store is saved; the platform source takes no part in the result.
    if (!consentStatusData) return engine::FromResult(false);
    return consentStatusData->SaveConsentStatuses();
}

engine::Task<> ConsentStatusController::WaitForInitialization() {
    // Copies: the controller may go while this waits.
    auto source = advertisingIdentifierStatusData;
    auto store = consentStatusData;
    // One after the other: if the source's wait throws, the store's is not started.
    if (source) co_await source->WaitForInitialization();
    if (store) co_await store->WaitForInitialization();
}

}  // namespace Veldane::Privacy::Data
