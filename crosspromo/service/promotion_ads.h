#pragma once
// The four ad objects. What they share: single use (a disposed ad raises on use, through
// Exceptions::Throw, and does nothing more), one recorded impression per object, click
// processing followed by `Clicked`. Banners, interstitials and rewarded promotions are shown by
// the phone's web-view plugin, which reports back through their controllers; a plugin class that
// is missing or a call that fails raises `ShowFailed` at the end of the frame, never inside Show,
// so a caller sees one kind of failure whatever went wrong.
#include <memory>
#include <string>

#include "crosspromo/service/ad_unit.h"
#include "crosspromo/service/displayed_ad_info.h"
#include "crosspromo/service/i_ad.h"
#include "platform/java/java_value.h"

namespace Veldane::CrossPromo {

class CrossPromoService;

class PromotionAd : public IAd, public std::enable_shared_from_this<PromotionAd> {
public:
    PromotionAd(AdUnit unit, DisplayedAdInfo info, CrossPromoService* service, std::string identifier = {});

    engine::Event<>& Shown() override { return shown; }
    engine::Event<>& Hidden() override { return hidden; }
    engine::Event<>& ShowFailed() override { return showFailed; }
    engine::Event<>& Clicked() override { return clicked; }
    void Click() override;
    void Hide() override;
    void Destroy() override;
    void Impress() override;

    const DisplayedAdInfo& Info() const { return info; }
    const std::string& Identifier() const { return identifier; }
    bool IsDisposed() const { return disposed; }
    AdUnit Unit() const { return unit; }

protected:
    // False (after raising the disposed error) when the ad may not be used.
    bool CheckUsable();
    void Dispose() { disposed = true; }
    void RecordImpression();

    AdUnit unit;
    DisplayedAdInfo info;
    CrossPromoService* service;
    std::string identifier;
    bool disposed = false;
    bool impressed = false;
    engine::Event<> shown, hidden, showFailed, clicked;
};

// A promotion shown by the web-view plugin: the downloaded host page with the content creative.
class WebViewPromotion : public PromotionAd {
public:
    WebViewPromotion(AdUnit unit, DisplayedAdInfo info, CrossPromoService* service, std::string identifier,
                     std::string localHostAssetUrl, std::string localContentAssetUrl);

    const std::string& LocalHostAssetUrl() const { return localHostAssetUrl; }
    const std::string& LocalContentAssetUrl() const { return localContentAssetUrl; }
    // The plugin's answer to a show: the impression and `Shown`, or `ShowFailed`.
    void OnAdExecuted(bool success);
    // What the host page places: {"$asset_path_0$": the content creative's path}.
    std::string ContentDescription() const;

protected:
    // Logs the show and calls the plugin's static method.
    void ShowThrough(const char* what, const char* className, const char* method,
                     platform::java::JavaArgs args);

    std::string localHostAssetUrl;
    std::string localContentAssetUrl;
};

class Banner : public WebViewPromotion {
public:
    Banner(DisplayedAdInfo info, CrossPromoService* service, std::string identifier, std::string host = {},
           std::string content = {})
        : WebViewPromotion(AdUnit::Banner, std::move(info), service, std::move(identifier), std::move(host),
                           std::move(content)) {}
    void Show() override;
    // Stays usable: a hidden banner can be shown again.
    void Hide() override;
    // Disposed, and the plugin unloads it.
    void Destroy() override;
    // Disposed without telling the plugin (it replaced this banner itself).
    void DestroyInternal() { Dispose(); }
};

class Interstitial : public WebViewPromotion {
public:
    Interstitial(DisplayedAdInfo info, CrossPromoService* service, std::string identifier,
                 std::string host = {}, std::string content = {})
        : WebViewPromotion(AdUnit::Interstitial, std::move(info), service, std::move(identifier),
                           std::move(host), std::move(content)) {}
    void Show() override;
};

class Rewarded : public WebViewPromotion {
public:
    Rewarded(DisplayedAdInfo info, CrossPromoService* service, std::string identifier, std::string host = {},
             std::string content = {})
        : WebViewPromotion(AdUnit::Rewarded, std::move(info), service, std::move(identifier), std::move(host),
                           std::move(content)) {}
    // The plugin reports to a new listener on its own thread; the listener hands each report to
    // the main thread.
    void Show() override;
    void Hide() override;
    engine::Event<bool>& HiddenWithResult() { return hiddenWithResult; }
    // The close as the plugin reports it: disposed, then the result, then `Hidden`.
    void HideWithResult(bool grantReward);
    // Whether the closed ad earned its reward; false until it is hidden.
    bool GrantReward() const { return grantReward; }

private:
    engine::Event<bool> hiddenWithResult;
    bool grantReward = false;
};

class EmbeddedSquare : public PromotionAd {
public:
    EmbeddedSquare(DisplayedAdInfo info, CrossPromoService* service, std::string localContentPath)
        : PromotionAd(AdUnit::EmbeddedSquare, std::move(info), service),
          localContentPath(std::move(localContentPath)) {}
    void Show() override;
    void Click() override;
    void Hide() override;
    void Destroy() override { Hide(); }
    void Impress() override;

    // The square records its impression itself when each video starts, unless told not to.
    bool AutoExecuteImpression = true;
    const std::string& LocalContentPath() const { return localContentPath; }

private:
    std::string localContentPath;
    bool clicking = false;
};

}  // namespace Veldane::CrossPromo
