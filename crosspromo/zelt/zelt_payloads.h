/*
 * Holds the data of two exchanges: QueuePayload is answered by QueueResponse, with one vector of
 * elements per ad unit, and EventPayload reports a display. The elements share their text fields
 * through a base and each add a member called assets, which lets one template register them and
 * another convert them.
 */
#pragma once
// The promotion server's wire records. Field names are registered under their JSON names.
#include <string>
#include <vector>

namespace Veldane::CrossPromo::Zelt {

struct QueuePayload {
    std::string idfa;
    std::string idfv;
    std::string appId;
    std::string regionCode;
    std::string deviceLanguage;
    std::vector<std::string> adUnits;
};

struct BannerAssetCollection {
    // ProcessResponse picks one of the two by the supported banner width.
    std::string standardBannerUrl;
    std::string ipadBannerUrl;
};
struct EmbeddedSquareAssetCollection {
    std::string videoUrl;
};
struct InterstitialAssetCollection {
    std::string htmlUrl;
    std::string videoUrl;
};
struct RewardedAssetCollection {
    std::string htmlUrl;
    std::string videoUrl;
};

struct QueueResponseElement {
    // The promoted app, which becomes the entry's internalId; QueueResponse::appId is the querying
    // app instead.
    std::string appId;
    std::string appStoreProductPageId;
    std::string alternativeClickUrl;
    std::string appName;
    std::string clickUrl;
    std::string impressionUrl;
    std::string mediaType;
};
struct BannerQueueResponseElement : QueueResponseElement {
    BannerAssetCollection assets;
};
struct EmbeddedSquareQueueResponseElement : QueueResponseElement {
    EmbeddedSquareAssetCollection assets;
};
struct InterstitialQueueResponseElement : QueueResponseElement {
    InterstitialAssetCollection assets;
};
struct RewardedQueueResponseElement : QueueResponseElement {
    RewardedAssetCollection assets;
};

// An empty vector for an enabled unit makes Deliver log a warning and leave that unit's controller
// as it was.
struct QueueAdUnits {
    std::vector<BannerQueueResponseElement> banners;
    std::vector<InterstitialQueueResponseElement> interstitials;
    std::vector<RewardedQueueResponseElement> rewarded;
    std::vector<EmbeddedSquareQueueResponseElement> embeddedSquares;
};

struct QueueResponse {
    std::string appId;
    QueueAdUnits queueAdUnits;
};

struct PayloadBase {
    std::string idfa;
    std::string idfv;
    std::string appId;
};

struct EventPayload : PayloadBase {
    std::string eventType;
    std::string adUnitType;
    std::string promotedAppName;
    std::string promotedAppId;
    std::string promotedAppType;
    std::string clickTrackingUrl;
    // Filled from the displayed ad's creationId.
    std::string assetUrl;
};

// Registers the records with the type registry.
void RegisterZeltPayloadTypes();

}  // namespace Veldane::CrossPromo::Zelt
