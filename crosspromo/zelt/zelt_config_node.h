#pragma once
// Node "CrossPromo.Zelt": the promotion server's base address, the banner host page and which
// units to ask for. The upgrade moves the plain-HTTP form of the default address to HTTPS.
#include <string>

#include "framework/core/config/config_node.h"

namespace Veldane::CrossPromo::Zelt {

class ZeltConfigNode : public Config::ConfigNode, public Config::IVersionedConfigNode {
public:
    static constexpr const char* kKey = "CrossPromo.Zelt";
    static constexpr const char* kDefaultServiceUrl = "https://promotions.veldane.example/";
    static constexpr const char* kPlainHttpServiceUrl = "http://promotions.veldane.example/";
    static constexpr const char* kDefaultBannerHtmlContainer =
        "https://content.veldane.example/crosspromo/banner.html";
    std::string Key() const override { return kKey; }

    void UpgradeVersion() override { TryUpgradeVersion(); }
    // Whether the upgrade changed anything.
    bool TryUpgradeVersion();

    std::string serviceUrl = kDefaultServiceUrl;
    std::string appStoreId;
    bool useDifferentAppIdInEditor = false;
    std::string applicationIdentifier;
    std::string editorIdfa = "11122233-0000-0000-0000-000000000000";
    std::string bannerHtmlContainer = kDefaultBannerHtmlContainer;
    bool queryForBanners = true;
    bool queryForEmbeddedSquare = true;
    bool queryForInterstitials = true;
    bool queryForRewarded = true;
};

}  // namespace Veldane::CrossPromo::Zelt
