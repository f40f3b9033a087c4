#pragma once
// The four ad objects. What they share: single use (a disposed ad raises on use, through
// Exceptions::Throw, and does nothing more), one recorded impression per object, click
// processing followed by `Clicked`. Showing needs the web-view plugin and the video player,
// which this build does not have yet: the web-view ads' Show logs why and raises ShowFailed.
#include <memory>
#include <string>

#include "crosspromo/service/ad_unit.h"
#include "crosspromo/service/displayed_ad_info.h"
#include "crosspromo/service/i_ad.h"

namespace Veldane::CrossPromo {

class CrossPromoService;

class PromotionAd : public IAd, public std::enable_shared_from_this<PromotionAd> {
public:
    PromotionAd(AdUnit unit, DisplayedAdInfo info, CrossPromoService* service, std::string identifier = {});

    engine::Event<>& Shown() override { return shown; }
    engine::Event<>& Hidden() override { return hidden; }
    engine::Event<>& ShowFailed() override { return showFailed; }
    engine::Event<>& Clicked() override { return clicked; }
    void Show() override;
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

class Banner : public PromotionAd {
public:
    Banner(DisplayedAdInfo info, CrossPromoService* service, std::string identifier)
        : PromotionAd(AdUnit::Banner, std::move(info), service, std::move(identifier)) {}
    void Hide() override;
};

class Interstitial : public PromotionAd {
public:
    Interstitial(DisplayedAdInfo info, CrossPromoService* service, std::string identifier)
        : PromotionAd(AdUnit::Interstitial, std::move(info), service, std::move(identifier)) {}
};

class Rewarded : public PromotionAd {
public:
    Rewarded(DisplayedAdInfo info, CrossPromoService* service, std::string identifier)
        : PromotionAd(AdUnit::Rewarded, std::move(info), service, std::move(identifier)) {}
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
