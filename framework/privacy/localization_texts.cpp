/*
 * Keeps one lookup for the whole process behind a mutex and hands out copies of it.
 */
#include "framework/privacy/localization_texts.h"

#include <mutex>

namespace Veldane::Privacy {

namespace {

std::mutex lookupMutex;
LocalizationTexts::Lookup lookup;

LocalizationTexts::Lookup Current() {
    std::lock_guard lock(lookupMutex);
    return lookup;
}

}  // namespace

void LocalizationTexts::SetLookup(Lookup value) {
    std::lock_guard lock(lookupMutex);
    lookup = std::move(value);
}

bool LocalizationTexts::HasLookup() {
    return static_cast<bool>(Current());
}

std::string LocalizationTexts::GetString(Localization::ILocalizationService& service,
                                         const std::string& key) {
    // The call runs on a copy, outside the lock, so a lookup may itself use this class without
    // deadlock and may be replaced meanwhile.
    auto get = Current();
    return get ? get(service, key) : key;
}

}  // namespace Veldane::Privacy
