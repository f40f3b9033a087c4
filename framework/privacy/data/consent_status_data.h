#pragma once
// Where statuses live. `IConsentStatusData` stores the four types the user decides in the app;
// `IAdvertisingIdentifierStatusData` is the platform's source of the advertising-identifier
// consent (the switch that limits ad tracking). Both are created by type name with no arguments.
#include "engine/core/event.h"
#include "engine/core/task.h"
#include "framework/privacy/consent_type.h"

namespace Veldane::Privacy::Data {

class IConsentStatusData {
public:
    virtual ~IConsentStatusData() = default;
    virtual engine::Task<> WaitForInitialization() = 0;
    virtual ConsentStatus GetConsentStatus(ConsentType consentType) = 0;
    virtual void SetConsentStatus(ConsentType consentType, ConsentStatus consentStatus) = 0;
    virtual engine::Task<bool> SaveConsentStatuses() = 0;
};

class IAdvertisingIdentifierStatusData {
public:
    virtual ~IAdvertisingIdentifierStatusData() = default;
    virtual engine::LockedEvent<ConsentStatus>& ConsentStatusChanged() = 0;
    virtual engine::Task<> WaitForInitialization() = 0;
    virtual ConsentStatus GetConsentStatus() = 0;
    virtual void SetConsentStatus(ConsentStatus consentStatus) = 0;
};

// Preference keys: "consent_status_" and the type's text form.
class ConsentStatusDataUtility {
public:
    static constexpr const char* kConsentStatusPrefKeyPrefix = "consent_status_";
    static std::string GetConsentStatusPrefKey(ConsentType consentType);
    // The stored status of a key; `Unknown` when absent, and (logged) when the stored number is
    // not a status.
    static ConsentStatus ReadStoredStatus(const std::string& key);
};

}  // namespace Veldane::Privacy::Data
