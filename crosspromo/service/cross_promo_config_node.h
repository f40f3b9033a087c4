#pragma once
// Node "CrossPromo": the waterfall source's type, the four units and the download limit.
#include <cstdint>
#include <string>

#include "crosspromo/service/ad_unit_configuration.h"
#include "framework/core/config/config_node.h"

namespace Veldane::CrossPromo {

class CrossPromoConfigNode : public Config::ConfigNode {
public:
    static constexpr const char* kKey = "CrossPromo";
    std::string Key() const override { return kKey; }

    std::string waterfallsSource;
    EmbeddedSquareAdUnitConfiguration embeddedSquareConfiguration;
    BannerAdUnitConfiguration bannerConfiguration;
    InterstitialConfiguration interstitialConfiguration;
    RewardedConfiguration rewardedConfiguration;
    // Read by another platform's build only.
    std::string iosSchemaTranslationUrl = "https://content.veldane.example/crosspromo/schemas.json";
    int32_t maximumConcurrentDownloads = 3;
};

}  // namespace Veldane::CrossPromo
