/*
 * Describes the cross-promotion types to the type registry under text names, so that they can be
 * found and filled without compile-time knowledge of them. Enums and configuration types come
 * first, then the contracts, their implementations and finally the service. Each entry ties a name
 * to a C++ type and states its base, interfaces and fields. The names are plain strings, separate
 * from the C++ identifiers, so renaming a type or member in code does not rename it here.
 */
#include "crosspromo/service/register_cross_promo_types.h"

#include "crosspromo/service/cross_promo_service.h"
#include "crosspromo/service/default_targets.h"
#include "crosspromo/service/dummy_waterfalls_source.h"
#include "framework/core/config/config_node.h"
#include "framework/utilities/service_attributes.h"
#include "framework/utilities/type_registry.h"

namespace Veldane {

void RegisterCrossPromoTypes() {
    using Reflection::TypeRegistry;
    using namespace CrossPromo;
    // The registry knows only the values listed, so a new enumerator needs its own line here.
    TypeRegistry::RegisterEnum<AdUnit>("Veldane.CrossPromo.AdUnit")
        .Value("EmbeddedSquare", AdUnit::EmbeddedSquare)
        .Value("Banner", AdUnit::Banner)
        .Value("Interstitial", AdUnit::Interstitial)
        .Value("Rewarded", AdUnit::Rewarded);
    TypeRegistry::RegisterEnum<EmbeddedSquareBehaviourOnClick>(
        "Veldane.CrossPromo.EmbeddedSquareBehaviourOnClick")
        .Value("DoNothing", EmbeddedSquareBehaviourOnClick::DoNothing)
        .Value("ShowNextVideo", EmbeddedSquareBehaviourOnClick::ShowNextVideo)
        .Value("Hide", EmbeddedSquareBehaviourOnClick::Hide);
    // The shared fields are registered once on the abstract base; the unit configurations refer to
    // it through Base instead of repeating them.
    TypeRegistry::Register<AdUnitConfiguration>("Veldane.CrossPromo.AdUnitConfiguration")
        .Abstract()
        .Field("defaultPlacementIdentifier", &AdUnitConfiguration::defaultPlacementIdentifier)
        .Field("adsDownloadedInAdvance", &AdUnitConfiguration::adsDownloadedInAdvance);
    // Adds no fields of its own, like the interstitial and rewarded configurations below; separate
    // types still let each unit be configured under its own name.
    TypeRegistry::Register<BannerAdUnitConfiguration>("Veldane.CrossPromo.BannerAdUnitConfiguration")
        .Base<AdUnitConfiguration>();
    TypeRegistry::Register<InterstitialConfiguration>("Veldane.CrossPromo.InterstitialConfiguration")
        .Base<AdUnitConfiguration>();
    TypeRegistry::Register<RewardedConfiguration>("Veldane.CrossPromo.RewardedConfiguration")
        .Base<AdUnitConfiguration>();
    // The one unit configuration with a field beyond the shared ones.
    TypeRegistry::Register<EmbeddedSquareAdUnitConfiguration>(
        "Veldane.CrossPromo.EmbeddedSquareAdUnitConfiguration")
        .Base<AdUnitConfiguration>()
        .Field("behaviourOnClick", &EmbeddedSquareAdUnitConfiguration::behaviourOnClick);
    // Each field pairs a text name with a member pointer. The compiler checks the pointer but not
    // the text, so a misspelt name would go unnoticed in the build.
    TypeRegistry::Register<CrossPromoConfigNode>("Veldane.CrossPromo.CrossPromoConfigNode")
        .Base<Config::ConfigNode>()
        .Field("waterfallsSource", &CrossPromoConfigNode::waterfallsSource)
        .Field("embeddedSquareConfiguration", &CrossPromoConfigNode::embeddedSquareConfiguration)
        .Field("bannerConfiguration", &CrossPromoConfigNode::bannerConfiguration)
        .Field("interstitialConfiguration", &CrossPromoConfigNode::interstitialConfiguration)
        .Field("rewardedConfiguration", &CrossPromoConfigNode::rewardedConfiguration)
        .Field("iosSchemaTranslationUrl", &CrossPromoConfigNode::iosSchemaTranslationUrl)
        .Field("maximumConcurrentDownloads", &CrossPromoConfigNode::maximumConcurrentDownloads);

    // The contracts are registered as interfaces, and the implementations below name them through
    // Implements.
    TypeRegistry::Register<IWaterfallsSource>("Veldane.CrossPromo.IWaterfallsSource").Interface();
    TypeRegistry::Register<IImpressionTarget>("Veldane.CrossPromo.IImpressionTarget").Interface();
    TypeRegistry::Register<IClickTarget>("Veldane.CrossPromo.IClickTarget").Interface();
    TypeRegistry::Register<IAdFilter>("Veldane.CrossPromo.IAdFilter").Interface();
    TypeRegistry::Register<DummyWaterfallsSource>("DummyWaterfallsSource").Implements<IWaterfallsSource>();
    TypeRegistry::Register<DefaultImpressionTarget>("Veldane.CrossPromo.DefaultImpressionTarget")
        .Implements<IImpressionTarget>();
    // Of the two click targets this one is registered first, so at equal priority it stays ahead
    // of DefaultClickTarget; swapping the two statements would swap them.
    TypeRegistry::Register<RedirectAndOpenStoreClickTarget>(
        "Veldane.CrossPromo.RedirectAndOpenStoreClickTarget")
        .Implements<IClickTarget>();
    TypeRegistry::Register<DefaultClickTarget>("Veldane.CrossPromo.DefaultClickTarget")
        .Implements<IClickTarget>();

    // The identifying attribute sits on the interface, not on the class that implements it.
    TypeRegistry::Register<ICrossPromoService>("Veldane.CrossPromo.ICrossPromoService")
        .Interface()
        .Implements<ICoreService>()
        .Attribute(ServiceIdentifyingTypeAttribute{});
    // The other services are named by text, so their headers are not needed here, but a wrong name
    // would still compile. The two lists are separate: the assets service stands only in the
    // required list, and the other three only in the initialization order.
    TypeRegistry::Register<CrossPromoService>("Veldane.CrossPromo.CrossPromoService")
        .Base<CoreService>()
        .Implements<ICrossPromoService>()
        .Attribute(InitializeAfterServicesAttribute(std::vector<std::string>{
            "Veldane.Privacy.IConsentService", "Veldane.Advertisements.IAdvertisementsService",
            "Veldane.Metadata.IApplicationMetadataService"}))
        .Attribute(RequiredServicesAttribute(std::vector<std::string>{"Veldane.Assets.IAssetsService"}));
}

}  // namespace Veldane
