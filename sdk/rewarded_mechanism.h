#pragma once
// The rewarded-video counterpart of the interstitial mechanism: shows the network provider's video
// or a cross-promotion rewarded ad (by the remote interval "ZeltRewardedInterval" and as a
// fallback) and reports one set of results. Cross-promotion rewarded ads come from the
// framework's cross-promotion service; after one closes or fails the next is got at once. With a
// network provider, readiness is the network's alone. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "sdk/ads_provider.h"

namespace Veldane::CrossPromo {
class Rewarded;
}

namespace Quorvel::HyperCasual {

class RewardedMechanism : public engine::Component {
public:
    static constexpr const char* kObjectName = "RewardedMechanism";

    void Initialize();

    void SetAdsProvider(IAdsProvider* provider);
    IAdsProvider* AdsProvider() const { return adsProvider; }

    bool IsRewardedReady(const std::string& placement);
    // With no video of either kind, VideoFailEvent with the placement at the end of the frame.
    void ShowRewarded(const std::string& placement);
    bool IsRewardedShowed();
    bool IsCpRewardedReady();

    int CpRewardedInterval() const { return cpRewardedInterval; }
    int NormalAdsCounter() const { return normalAdsCounter; }
    bool HoldsCpRewarded() const { return static_cast<bool>(cpRewarded); }

    engine::Event<> VideoCachedSuccessfulEvent;
    engine::Event<const Placement&> VideoDisplayEvent;
    engine::Event<> VideoSuccessEvent;
    engine::Event<const Placement&> VideoFailEvent;
    engine::Event<> VideoCanceledEvent;
    engine::Event<> VideoClickEvent;

protected:
    virtual void OnVideoCachedSuccessfulEvent() { VideoCachedSuccessfulEvent.Invoke(); }
    virtual void OnVideoDisplayEvent(const Placement& placement) { VideoDisplayEvent.Invoke(placement); }
    virtual void OnVideoSuccessEvent() { VideoSuccessEvent.Invoke(); }
    virtual void OnVideoFailEvent(const Placement& placement) { VideoFailEvent.Invoke(placement); }
    virtual void OnVideoCanceledEvent() { VideoCanceledEvent.Invoke(); }
    virtual void OnVideoClickEvent() { VideoClickEvent.Invoke(); }

private:
    void GetConfiguration();
    void LoadCpRewarded();
    void DestroyCpRewarded();
    void ShowCpRewarded();
    engine::Routine WaitBeforeFail();
    engine::Routine CpHidden();
    engine::Routine CpFailed();

    int cpRewardedInterval = -1;
    int normalAdsCounter = 0;
    std::shared_ptr<Veldane::CrossPromo::Rewarded> cpRewarded;
    std::string lastPlacement;
    IAdsProvider* adsProvider = nullptr;
    std::vector<engine::Subscription> subscriptions;
    std::vector<engine::Subscription> cpSubscriptions;
};

}  // namespace Quorvel::HyperCasual
