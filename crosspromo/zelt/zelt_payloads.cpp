/*
 * Ties the members of the wire records to their JSON names in the type registry, which the JSON
 * calls of the waterfall source and the impression target depend on. Registration goes from the
 * asset collections up to the records that contain them. The four queue elements share one
 * template because they differ only in the type of their assets. Changing a string here changes
 * the request or reply format while the structs stay as they are.
 */
#include "crosspromo/zelt/zelt_payloads.h"

#include "framework/utilities/type_registry.h"

namespace Veldane::CrossPromo::Zelt {

namespace {

// E must offer the seven text members inherited from QueueResponseElement and an assets member of
// its own. A text field added to the shared base needs one line here to be registered for all four
// element types.
template <typename E, typename A>
void RegisterElement(const char* name) {
    Reflection::TypeRegistry::Register<E>(name)
        .Field("app_id", &E::appId)
        .Field("app_store_product_page_id", &E::appStoreProductPageId)
        .Field("alternative_click_url", &E::alternativeClickUrl)
        .Field("app_name", &E::appName)
        .Field("click_url", &E::clickUrl)
        .Field("impression_url", &E::impressionUrl)
        .Field("app_type", &E::mediaType)
        .Field("assets", &E::assets);
}

}  // namespace

void RegisterZeltPayloadTypes() {
    using Reflection::TypeRegistry;
    // These keys differ from those of EventPayload even for equal members: idfa is "idfa" here and
    // "tracking_idfa" there.
    TypeRegistry::Register<QueuePayload>("Veldane.CrossPromo.Zelt.QueuePayload")
        .Field("idfa", &QueuePayload::idfa)
        .Field("idfv", &QueuePayload::idfv)
        .Field("app_id", &QueuePayload::appId)
        .Field("device_region", &QueuePayload::regionCode)
        .Field("device_language", &QueuePayload::deviceLanguage)
        .Field("ad_units", &QueuePayload::adUnits);
    // A banner brings two creatives and no page of its own; the host page comes from the config
    // node.
    TypeRegistry::Register<BannerAssetCollection>("Veldane.CrossPromo.Zelt.BannerAssetCollection")
        .Field("standard", &BannerAssetCollection::standardBannerUrl)
        .Field("ipad", &BannerAssetCollection::ipadBannerUrl);
    TypeRegistry::Register<EmbeddedSquareAssetCollection>(
        "Veldane.CrossPromo.Zelt.EmbeddedSquareAssetCollection")
        .Field("video", &EmbeddedSquareAssetCollection::videoUrl);
    TypeRegistry::Register<InterstitialAssetCollection>("Veldane.CrossPromo.Zelt.InterstitialAssetCollection")
        .Field("html", &InterstitialAssetCollection::htmlUrl)
        .Field("video", &InterstitialAssetCollection::videoUrl);
    TypeRegistry::Register<RewardedAssetCollection>("Veldane.CrossPromo.Zelt.RewardedAssetCollection")
        .Field("html", &RewardedAssetCollection::htmlUrl)
        .Field("video", &RewardedAssetCollection::videoUrl);
    RegisterElement<BannerQueueResponseElement, BannerAssetCollection>(
        "Veldane.CrossPromo.Zelt.BannerQueueResponseElement");
    RegisterElement<EmbeddedSquareQueueResponseElement, EmbeddedSquareAssetCollection>(
        "Veldane.CrossPromo.Zelt.EmbeddedSquareQueueResponseElement");
    RegisterElement<InterstitialQueueResponseElement, InterstitialAssetCollection>(
        "Veldane.CrossPromo.Zelt.InterstitialQueueResponseElement");
    RegisterElement<RewardedQueueResponseElement, RewardedAssetCollection>(
        "Veldane.CrossPromo.Zelt.RewardedQueueResponseElement");
    // The keys are the same unit names that BuildPayload puts into "ad_units", so embedded squares
    // come back under "video".
    TypeRegistry::Register<QueueAdUnits>("Veldane.CrossPromo.Zelt.QueueAdUnits")
        .Field("banner", &QueueAdUnits::banners)
        .Field("interstitial", &QueueAdUnits::interstitials)
        .Field("rewarded", &QueueAdUnits::rewarded)
        .Field("video", &QueueAdUnits::embeddedSquares);
    // The reply names the querying app "app", whereas the request and the elements use "app_id".
    TypeRegistry::Register<QueueResponse>("Veldane.CrossPromo.Zelt.QueueResponse")
        .Field("app", &QueueResponse::appId)
        .Field("ad_units", &QueueResponse::queueAdUnits);
    // The first three members come from PayloadBase and are listed here directly, as that base is
    // not registered itself. Several keys differ in meaning from the member names: adUnitType goes
    // out as "placement_name" and clickTrackingUrl as "url".
    TypeRegistry::Register<EventPayload>("Veldane.CrossPromo.Zelt.EventPayload")
        .Field("tracking_idfa", &EventPayload::idfa)
        .Field("tracking_idfv", &EventPayload::idfv)
        .Field("app_id", &EventPayload::appId)
        .Field("event_type", &EventPayload::eventType)
        .Field("placement_name", &EventPayload::adUnitType)
        .Field("promoted_app_name", &EventPayload::promotedAppName)
        .Field("promoted_app_id", &EventPayload::promotedAppId)
        .Field("promoted_app_type", &EventPayload::promotedAppType)
        .Field("url", &EventPayload::clickTrackingUrl)
        .Field("asset", &EventPayload::assetUrl);
}

}  // namespace Veldane::CrossPromo::Zelt
