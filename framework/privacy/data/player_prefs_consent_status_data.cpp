/*
 * Passes each call straight to the preference store and holds no state of its own, so all
 * instances see the same values.
 */
#include "framework/privacy/data/player_prefs_consent_status_data.h"

#include "engine/prefs/player_prefs.h"

namespace Veldane::Privacy::Data {

engine::Task<> PlayerPrefsConsentStatusData::WaitForInitialization() {
    return engine::CompletedTask();
}

ConsentStatus PlayerPrefsConsentStatusData::GetConsentStatus(ConsentType consentType) {
    return ConsentStatusDataUtility::ReadStoredStatus(
        ConsentStatusDataUtility::GetConsentStatusPrefKey(consentType));
}

void PlayerPrefsConsentStatusData::SetConsentStatus(ConsentType consentType, ConsentStatus consentStatus) {
    // The enum's number is what gets stored, and the key comes from the type's text form. Changing
    // either one makes values already on a device read differently or not be found.
    engine::PlayerPrefs::SetInt(ConsentStatusDataUtility::GetConsentStatusPrefKey(consentType),
                                static_cast<int32_t>(consentStatus));
}

engine::Task<bool> PlayerPrefsConsentStatusData::SaveConsentStatuses() {
    return engine::FromResult(true);
}

}  // namespace Veldane::Privacy::Data
