#pragma once
// The SDK's own ad analytics on the facade's child "AnalyticsTracker": one event per displayed
// interstitial or rewarded video with milestones for the number seen, fill events, an ad-failure
// event sent only when a connectivity probe shows the device online, and "no_tablet" once per
// phone-sized device. Everything goes out through the analytics bridge. Main thread only.
#include <functional>
#include <set>
#include <string>

#include "engine/core/component.h"
#include "engine/core/runtime_state.h"
#include "sdk/ads_provider.h"

namespace Quorvel::HyperCasual {

class AnalyticsTracker : public engine::Component {
public:
    static constexpr const char* kObjectName = "AnalyticsTracker";
    static constexpr const char* kDisplayedAdsCountKey = "tq_displayed_ads_count";
    static constexpr double kTabletDiagonalInches = 7.0;

    // Asks whether the device is online and calls back on the main thread with the answer.
    using ConnectivityProbe = std::function<void(std::function<void(bool online)>)>;
    // The default probe: an HTTP GET of `probeAddress`; an error status or a network error is offline.
    static ConnectivityProbe HttpProbe();
    static void SetConnectivityProbe(ConnectivityProbe probe);
    // A reliably reachable public HTTPS page; a setting.
    static engine::RuntimeField<std::string> probeAddress;

    void TrackDisplay(AdType type, const Placement& placement);
    void TrackFill(AdType type);
    void TrackAdFail(AdType type, const Placement& placement);
    void TrackNoTablet();
    bool IsLimitedAdTracking() const { return false; }

    // The screen's diagonal from the display's densities is at least 7 inches; a display that
    // cannot be read counts as a phone.
    static bool IsTabletDevice();

    static const std::set<int>& TrackedNumbers();

private:
    engine::Routine AdFailRoutine(AdType type, Placement placement);
};

}  // namespace Quorvel::HyperCasual
