#pragma once
// Node "core_applicationMetadata": the addresses of the privacy policy and the terms of service,
// with per-language replacements, and the publisher's attribution report endpoint.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/config/config_node.h"

namespace Veldane::Metadata {

struct LocalizedPrivacyPolicyUrls {
    std::string isoLanguageCode;  // two letters, compared without case
    std::string privacyPolicyUrl;
    std::string termsOfServiceUrl;
};

class ApplicationMetadataConfigNode : public Config::ConfigNode, public Config::IVersionedConfigNode {
public:
    static constexpr const char* kKey = "core_applicationMetadata";
    static constexpr const char* kAssetName = "Application Metadata Config Node";
    static constexpr const char* kDefaultAttributionReportEndpoint =
        "https://attribution.veldane.example/report";
    static constexpr const char* kFormerAttributionReportEndpoint =
        "https://veldane.example/attribution/report";
    std::string Key() const override { return kKey; }

    // Replaces the former default endpoint with the current one.
    void UpgradeVersion() override { TryUpgradeVersion(); }
    // Whether the upgrade changed anything.
    bool TryUpgradeVersion();

    int32_t companyIndex = 0;
    std::string termsOfServiceUrl;
    std::string privacyPolicyUrl;
    std::vector<LocalizedPrivacyPolicyUrls> localizedUrls;
    std::string advertisingAttributionReportEndpoint = kDefaultAttributionReportEndpoint;
    std::string appStoreId;
};

}  // namespace Veldane::Metadata
