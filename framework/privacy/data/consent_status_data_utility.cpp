/*
 * Builds preference keys and turns the integer stored under one back into a status, checking it on
 * the way.
 */
#include "framework/privacy/data/consent_status_data.h"

#include <mutex>
#include <set>
#include <string>

#include "engine/prefs/player_prefs.h"
#include "framework/logging/log.h"

namespace Veldane::Privacy::Data {

std::string ConsentStatusDataUtility::GetConsentStatusPrefKey(ConsentType consentType) {
    return kConsentStatusPrefKeyPrefix + ToString(consentType);
}

ConsentStatus ConsentStatusDataUtility::ReadStoredStatus(const std::string& key) {
    // An absent key gives 0, so it can't be told from a stored 0.
    const int32_t stored = engine::PlayerPrefs::GetInt(key, 0);
    ConsentStatus status = ConsentStatus::Unknown;
    if (!TryParseConsentStatus(stored, status)) {
        // Read on every question about consent: said once per process, not once per read.
        static std::mutex mutex;
        static std::set<std::string> reported;
        {
            std::lock_guard lock(mutex);
            // Key and number together form the entry: a second bad number under the same key is
            // logged again, a repeat of the first is not. The lock ends before the logging below.
            if (!reported.insert(key + "=" + std::to_string(stored)).second) return ConsentStatus::Unknown;
        }
        Log::ErrorFormat(
            "The stored consent status '{0}' under '{1}' is not a status. Reading it as Unknown.", stored,
            key);
        return ConsentStatus::Unknown;
    }
    return status;
}

}  // namespace Veldane::Privacy::Data
