#include "crosspromo/service/unit_controllers.h"

namespace Veldane::CrossPromo {

std::shared_ptr<IAd> WebViewController::GetAdForPlacement(const std::string& placement) {
    DisplayedAdInfo info;
    if (!NextReady(placement, true, info)) return nullptr;
    std::string identifier = NewIdentifier();
    auto ad = Make(std::move(info), identifier);
    for (auto it = registeredAds.begin(); it != registeredAds.end();)
        it = it->second.expired() ? registeredAds.erase(it) : std::next(it);
    registeredAds[identifier] = ad;
    return ad;
}

std::shared_ptr<PromotionAd> WebViewController::FindAd(const std::string& identifier) const {
    auto found = registeredAds.find(identifier);
    return found == registeredAds.end() ? nullptr : found->second.lock();
}

std::shared_ptr<PromotionAd> BannerController::Make(DisplayedAdInfo info, std::string identifier) {
    return std::make_shared<Banner>(std::move(info), service, std::move(identifier));
}

std::shared_ptr<PromotionAd> InterstitialController::Make(DisplayedAdInfo info, std::string identifier) {
    return std::make_shared<Interstitial>(std::move(info), service, std::move(identifier));
}

std::shared_ptr<PromotionAd> RewardedController::Make(DisplayedAdInfo info, std::string identifier) {
    return std::make_shared<Rewarded>(std::move(info), service, std::move(identifier));
}

std::shared_ptr<IAd> EmbeddedSquareController::GetAdForPlacement(const std::string& placement) {
    DisplayedAdInfo info;
    auto element = NextReady(placement, false, info);
    if (!element) return nullptr;
    return std::make_shared<EmbeddedSquare>(std::move(info), service, element->LocalContentAssetUrl());
}

}  // namespace Veldane::CrossPromo
