#pragma once
// How the privacy popup reads texts from the localization service. The service's interface in the
// core declares no text lookup yet, so the localization module hands its `GetString` (key in the
// active language) to `SetLookup` when it registers its types. Without a lookup the service
// counts as absent for the popup.
#include <functional>
#include <string>

#include "framework/core/service_interfaces.h"

namespace Veldane::Privacy {

class LocalizationTexts {
public:
    using Lookup =
        std::function<std::string(Localization::ILocalizationService& service, const std::string& key)>;

    static void SetLookup(Lookup lookup);
    static bool HasLookup();
    // The service's text for `key`; the key itself without a lookup.
    static std::string GetString(Localization::ILocalizationService& service, const std::string& key);
};

}  // namespace Veldane::Privacy
