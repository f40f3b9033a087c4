#pragma once
// One promoted entry as the waterfall source delivers it to a unit's controller.
#include <map>
#include <string>

namespace Veldane::CrossPromo {

struct WaterfallEntry {
    std::string internalId;
    std::string targetPlacement;
    std::string hostAssetUrl;
    std::map<std::string, std::string> contentAssetsUrl;  // by role; the queues read "video"
    std::string impressionUrl;
    std::string clickUrl;
    std::string displayName;
    std::string creationId;
    std::string mediaType;
    std::string appStoreProductPageId;
    std::string alternativeClickUrl;
};

}  // namespace Veldane::CrossPromo
