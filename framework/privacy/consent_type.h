#pragma once
// The kinds of consent and their statuses. `ConsentType` is a set of flags: a value may combine
// several types (a mask); `ConsentState` always names one single type.
//
// Text forms are the member names ("PrivacyPolicy"), a combination joins them with ", " in
// ascending bit order ("PrivacyPolicy, Analytics"); they appear in preference keys and messages.
#include <array>
#include <cstdint>
#include <string>

namespace Veldane::Privacy {

enum class ConsentType : int32_t {
    None = 0,
    PrivacyPolicy = 1,
    Analytics = 2,
    Profiling = 4,
    AdvertisingIdentifier = 8,
    Over16YearsOld = 16,
    All = 31,
};

enum class ConsentStatus : int32_t {
    Unknown = 0,
    Granted = 1,
    Denied = 2,
};

constexpr ConsentType operator|(ConsentType a, ConsentType b) {
    return static_cast<ConsentType>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr ConsentType operator&(ConsentType a, ConsentType b) {
    return static_cast<ConsentType>(static_cast<int32_t>(a) & static_cast<int32_t>(b));
}
constexpr ConsentType operator~(ConsentType a) {
    return static_cast<ConsentType>(~static_cast<int32_t>(a));
}
constexpr ConsentType& operator|=(ConsentType& a, ConsentType b) {
    return a = a | b;
}
constexpr ConsentType& operator&=(ConsentType& a, ConsentType b) {
    return a = a & b;
}

// Whether `mask` and `types` share a bit.
constexpr bool HasAny(ConsentType mask, ConsentType types) {
    return (mask & types) != ConsentType::None;
}
// Whether every bit of `types` is in `mask`.
constexpr bool HasAll(ConsentType mask, ConsentType types) {
    return (mask & types) == types;
}

// The single types, ascending: 1, 2, 4, 8, 16.
inline constexpr std::array<ConsentType, 5> kSingleConsentTypes = {
    ConsentType::PrivacyPolicy, ConsentType::Analytics, ConsentType::Profiling,
    ConsentType::AdvertisingIdentifier, ConsentType::Over16YearsOld};

constexpr bool IsSingleConsentType(ConsentType type) {
    for (ConsentType single : kSingleConsentTypes)
        if (single == type) return true;
    return false;
}

// "None", "All", a member name, the names of a combination joined by ", ", or the number for
// bits that name no member.
std::string ToString(ConsentType type);
// "Unknown", "Granted", "Denied", or the number.
std::string ToString(ConsentStatus status);
// A stored or received number as a status; nothing for values outside 0..2.
bool TryParseConsentStatus(int64_t value, ConsentStatus& status);

// One single type with its status.
class ConsentState {
public:
    constexpr ConsentState(Privacy::ConsentType type, Privacy::ConsentStatus status)
        : type(type), status(status) {}

    constexpr Privacy::ConsentType ConsentType() const { return type; }
    constexpr Privacy::ConsentStatus ConsentStatus() const { return status; }

    constexpr bool operator==(const ConsentState&) const = default;

private:
    Privacy::ConsentType type;
    Privacy::ConsentStatus status;
};

}  // namespace Veldane::Privacy
