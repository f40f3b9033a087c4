/*
 * Enters the promotion server's config node, waterfall source and impression target in the type
 * registry under their full names, together with the interfaces they implement. The wire records
 * go in first, through RegisterZeltPayloadTypes.
 */
#include "crosspromo/zelt/register_zelt_types.h"

#include "crosspromo/zelt/zelt_config_node.h"
#include "crosspromo/zelt/zelt_impression_target.h"
#include "crosspromo/zelt/zelt_payloads.h"
#include "crosspromo/zelt/zelt_waterfall_source.h"
#include "framework/utilities/type_registry.h"

namespace Veldane {

void RegisterZeltTypes() {
    using Reflection::TypeRegistry;
    using namespace CrossPromo;
    using namespace CrossPromo::Zelt;
    RegisterZeltPayloadTypes();
    // The field names equal the member names here, unlike the wire records, whose names are JSON
    // keys. A new setting on the node needs its own line in this chain to be registered.
    TypeRegistry::Register<ZeltConfigNode>("Veldane.CrossPromo.Zelt.ZeltConfigNode")
        .Base<Config::ConfigNode>()
        .Implements<Config::IVersionedConfigNode>()
        .Field("serviceUrl", &ZeltConfigNode::serviceUrl)
        .Field("appStoreId", &ZeltConfigNode::appStoreId)
        .Field("useDifferentAppIdInEditor", &ZeltConfigNode::useDifferentAppIdInEditor)
        .Field("applicationIdentifier", &ZeltConfigNode::applicationIdentifier)
        .Field("editorIdfa", &ZeltConfigNode::editorIdfa)
        .Field("bannerHtmlContainer", &ZeltConfigNode::bannerHtmlContainer)
        .Field("queryForBanners", &ZeltConfigNode::queryForBanners)
        .Field("queryForEmbeddedSquare", &ZeltConfigNode::queryForEmbeddedSquare)
        .Field("queryForInterstitials", &ZeltConfigNode::queryForInterstitials)
        .Field("queryForRewarded", &ZeltConfigNode::queryForRewarded);
    // No fields are listed for the source or the target: their members are runtime state set up by
    // Initialize, not settings.
    TypeRegistry::Register<ZeltWaterfallSource>("Veldane.CrossPromo.Zelt.ZeltWaterfallSource")
        .Implements<IWaterfallsSource>();
    TypeRegistry::Register<ZeltImpressionTarget>("Veldane.CrossPromo.Zelt.ZeltImpressionTarget")
        .Implements<IImpressionTarget>();
}

}  // namespace Veldane
