#pragma once
// What an ad object and every target call know of the promotion shown: copied by value.
#include <string>

namespace Veldane::CrossPromo {

struct DisplayedAdInfo {
    std::string placementIdentifier;
    std::string creationId;
    std::string promotedAppId;
    std::string promotedAppName;
    std::string clickTrackingUrl;
    std::string impressionTrackingUrl;
    std::string promotedMediaType;
    std::string appStoreProductPageId;
    std::string alternativeClickUrl;
};

}  // namespace Veldane::CrossPromo
