/*
 * Turns consent types and statuses into text and checks numbers before they become a status.
 * Preference keys contain these texts, so a renamed type would no longer find what was stored
 * under its old name.
 */
#include "framework/privacy/consent_type.h"

namespace Veldane::Privacy {

namespace {

const char* SingleName(ConsentType type) {
    switch (type) {
        case ConsentType::PrivacyPolicy:
            return "PrivacyPolicy";
        case ConsentType::Analytics:
            return "Analytics";
        case ConsentType::Profiling:
            return "Profiling";
        case ConsentType::AdvertisingIdentifier:
            return "AdvertisingIdentifier";
        case ConsentType::Over16YearsOld:
            return "Over16YearsOld";
        default:
            return nullptr;
    }
}

}  // namespace

std::string ToString(ConsentType type) {
    if (type == ConsentType::None) return "None";
    if (type == ConsentType::All) return "All";
    if (const char* name = SingleName(type)) return name;
    const auto bits = static_cast<int32_t>(type);
    // One unknown bit turns the whole value into a number: 33 (32 + 1) gives "33", not
    // "PrivacyPolicy".
    if ((bits & ~static_cast<int32_t>(ConsentType::All)) != 0) return std::to_string(bits);
    std::string out;
    // For 18 (2 + 16) this gives "Analytics, Over16YearsOld".
    for (ConsentType single : kSingleConsentTypes) {
        if (!HasAny(type, single)) continue;
        if (!out.empty()) out += ", ";
        out += SingleName(single);
    }
    return out;
}

std::string ToString(ConsentStatus status) {
    switch (status) {
        case ConsentStatus::Unknown:
            return "Unknown";
        case ConsentStatus::Granted:
            return "Granted";
        case ConsentStatus::Denied:
            return "Denied";
    }
    return std::to_string(static_cast<int32_t>(status));
}

bool TryParseConsentStatus(int64_t value, ConsentStatus& status) {
    // Checked before the cast, which would narrow 4294967297 to 1, a valid status. On failure the
    // caller's status is left untouched.
    if (value < 0 || value > 2) return false;
    status = static_cast<ConsentStatus>(value);
    return true;
}

}  // namespace Veldane::Privacy
