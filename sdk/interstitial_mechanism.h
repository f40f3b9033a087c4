#pragma once
// Chooses, for every interstitial the game asks for, between the network provider's interstitial
// and a cross-promotion one, and turns both kinds' outcomes into one set of events. The remote
// interval "ZeltInterstitialInterval" sets how often cross-promotion takes the turn (-1 never,
// 0 only as a fallback, N every N-th show). Cross-promotion interstitials come from the
// framework's cross-promotion service; the one held is released at its close or failure and the
// next is got on demand. A banner on screen is hidden for a cross-promotion interstitial and comes
// back at its close. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "sdk/ads_provider.h"

namespace Veldane::CrossPromo {
class IAd;
}

namespace Quorvel::HyperCasual {

class InterstitialMechanism : public engine::Component {
public:
    static constexpr const char* kObjectName = "InterstitialMechanism";

    // Reads the interval now and after every successful remote fetch.
    void Initialize();

    // Only the first provider given is taken.
    void SetAdsProvider(IAdsProvider* provider);
    IAdsProvider* AdsProvider() const { return adsProvider; }

    bool IsInterstitialReady(const std::string& placement);
    // Shows the network's or the cross-promotion interstitial; with neither, InterstitialFailEvent
    // comes at the end of the frame.
    void ShowInterstitial(const std::string& placement);
    void StartCachingInterstitial();
    bool IsCpInterstitalReady();

    int CpInterstitialInterval() const { return cpInterstitialInterval; }
    int NormalAdsCounter() const { return normalAdsCounter; }
    bool HoldsCpInterstitial() const { return static_cast<bool>(cpInterstitial); }

    engine::Event<> InterstitialCloseEvent;
    engine::Event<const Placement&> InterstitialDisplayEvent;
    engine::Event<> InterstitialClickEvent;
    engine::Event<> InterstitialFailEvent;

private:
    void GetConfiguration();
    void LoadCpInterstitial();
    void DestroyCpInterstitial();
    void ShowCpInterstitial();
    void OnCpDisplay();
    engine::Routine WaitBeforeFail();
    engine::Routine CpClosed();
    engine::Routine CpFailed();

    int cpInterstitialInterval = -1;
    int normalAdsCounter = 0;
    std::shared_ptr<Veldane::CrossPromo::IAd> cpInterstitial;
    std::string lastPlacement;
    bool showBannerAgain = false;
    IAdsProvider* adsProvider = nullptr;
    std::vector<engine::Subscription> subscriptions;
    std::vector<engine::Subscription> cpSubscriptions;
};

}  // namespace Quorvel::HyperCasual
