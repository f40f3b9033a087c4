#pragma once
// The service's own targets: the impression address of an entry (three tries), the click
// address's redirect resolved to the store, and a fallback that opens the click or alternative
// address. Links are opened only when they are http, https or market://details; a link a server
// sent that is anything else fails the target instead.
#include <memory>
#include <string>

#include "crosspromo/service/cross_promo_contracts.h"
#include "engine/net/http_client.h"

namespace Veldane::CrossPromo {

class DefaultImpressionTarget : public IImpressionTarget {
public:
    DefaultImpressionTarget();
    int32_t Priority() const override { return 0; }
    void Initialize() override {}
    void Deinitialize() override {}
    engine::Task<bool> ExecuteImpression(AdUnit adUnit, DisplayedAdInfo adInfo) override;

private:
    std::unique_ptr<engine::HttpClient> httpClient;
};

class RedirectAndOpenStoreClickTarget : public IClickTarget {
public:
    static constexpr const char* kStoreHost = "play.google.com";
    int32_t Priority() const override { return 80; }
    void Initialize() override;
    void Deinitialize() override {}
    engine::Task<bool> ExecuteClick(AdUnit adUnit, DisplayedAdInfo adInfo) override;

    // The link to open for the click address `url` once its answer is known.
    static std::string StoreLinkFor(const std::string& url);

private:
    std::unique_ptr<engine::HttpClient> httpClient;
};

class DefaultClickTarget : public IClickTarget {
public:
    int32_t Priority() const override { return -1000; }
    void Initialize() override;
    void Deinitialize() override {}
    engine::Task<bool> ExecuteClick(AdUnit adUnit, DisplayedAdInfo adInfo) override;

private:
    std::unique_ptr<engine::HttpClient> httpClient;
};

// Whether a link from outside may be opened: http or https with a host, or market://details.
bool IsOpenableLink(const std::string& url);

}  // namespace Veldane::CrossPromo
