/*
 * Turns ad displays, fills and failures into analytics events, leaving banners out of all three.
 * The count of displayed ads is kept in `PlayerPrefs`, not in the component, and one counter
 * serves interstitials and rewarded videos together. A failure takes a longer path: a coroutine
 * asks the connectivity probe and logs the event after a positive answer. The probe sits in
 * runtime state shared by all trackers. The tablet check is independent of this and reads the
 * display through the Java bridge.
 */
#include "sdk/analytics_tracker.h"

#include <cmath>
#include <memory>
#include <optional>

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/net/http_client.h"
#include "engine/prefs/player_prefs.h"
#include "platform/java/java_bridge.h"
#include "sdk/android_activity.h"
#include "sdk/firebase_binding.h"

namespace Quorvel::HyperCasual {

namespace {

// The initialiser makes the HTTP probe the default, so failures can be tracked without a prior
// `SetConnectivityProbe`.
struct ProbeState {
    AnalyticsTracker::ConnectivityProbe probe = AnalyticsTracker::HttpProbe();
};
AnalyticsTracker::ConnectivityProbe& Probe() {
    return engine::RuntimeState<ProbeState>().probe;
}

// Takes the map by value, so the placement is added to a private copy that is then returned.
Parameters WithPlacement(Parameters parameters, const Placement& placement) {
    // An absent placement is left out of the event; an empty one is sent as it is.
    if (placement) parameters["ad_location"] = *placement;
    return parameters;
}

}  // namespace

engine::RuntimeField<std::string> AnalyticsTracker::probeAddress = "https://example.com/";

AnalyticsTracker::ConnectivityProbe AnalyticsTracker::HttpProbe() {
    return [](std::function<void(bool)> done) {
        engine::HttpRequest request;
        // Read when a probe runs, not when it is created, so a changed address applies from the
        // next check.
        request.url = probeAddress;
        request.timeoutSeconds = 10;
        engine::HttpClient::Default().Send(std::move(request),
                                           [done = std::move(done)](engine::HttpResponse response) {
                                               // A status of 399 counts as online and 400 as
                                               // offline; a network error is offline whatever the
                                               // status.
                                               done(!response.IsNetworkError() && response.status < 400);
                                           });
    };
}

// A check already started keeps its old probe. An empty function is allowed and makes later
// failures count as offline.
void AnalyticsTracker::SetConnectivityProbe(ConnectivityProbe probe) {
    Probe() = std::move(probe);
}

const std::set<int>& AnalyticsTracker::TrackedNumbers() {
    static const std::set<int> numbers = {5, 10, 25, 50, 75, 100, 200};
    return numbers;
}

// With nine ads counted so far, a rewarded video logs "ad", "ad_video" and "ads_10"; an
// interstitial after it makes the count 11 and logs just "ad". Milestones match the exact count.
void AnalyticsTracker::TrackDisplay(AdType type, const Placement& placement) {
    if (type == AdType::banner) return;
    FirebaseBinding::LogEvent("ad", WithPlacement({{"ad_type", std::string(AdTypeName(type))}}, placement));
    if (type == AdType::rewarded) FirebaseBinding::LogEvent("ad_video", WithPlacement({}, placement));
    const int count = engine::PlayerPrefs::GetInt(kDisplayedAdsCountKey, 0) + 1;
    engine::PlayerPrefs::SetInt(kDisplayedAdsCountKey, count);
    if (TrackedNumbers().contains(count)) FirebaseBinding::LogEvent("ads_" + std::to_string(count));
}

void AnalyticsTracker::TrackFill(AdType type) {
    if (type == AdType::banner) return;
    FirebaseBinding::LogEvent("ad_fill", {{"ad_type", std::string(AdTypeName(type))}});
}

void AnalyticsTracker::TrackAdFail(AdType type, const Placement& placement) {
    if (type == AdType::banner) return;
    StartCoroutine(AdFailRoutine(type, placement));
}

// The placement is taken by value because the coroutine outlives the caller's reference: the copy
// lives in the frame across both waits.
engine::Routine AnalyticsTracker::AdFailRoutine(AdType type, Placement placement) {
    co_await engine::EndOfFrame{};
    // The answer may come after this component is gone: it lands in shared state, never in `this`.
    auto online = std::make_shared<std::optional<bool>>();
    // Calling an empty `std::function` throws, so a missing probe is answered here as offline,
    // which also ends the wait below.
    if (Probe())
        Probe()([online](bool ok) { *online = ok; });
    else
        *online = false;
    // The predicate captures a plain pointer (the frame keeps `online` alive): GCC 12 destroys a
    // non-trivial capture of a lambda inside a co_await expression twice.
    const std::optional<bool>* answer = online.get();
    // A probe must call back eventually, or the routine stays suspended here.
    co_await engine::Until{[answer] { return answer->has_value(); }};
    // The first dereference reaches the optional, the second its value; that is valid only after
    // the wait has seen an answer.
    if (!**online) {
        engine::Debug::LogWarning("No internet connection");
        co_return;
    }
    FirebaseBinding::LogEvent("ad_fail",
                              WithPlacement({{"ad_type", std::string(AdTypeName(type))}}, placement));
}

void AnalyticsTracker::TrackNoTablet() {
    if (!IsTabletDevice()) FirebaseBinding::LogEventOnce("no_tablet");
}

// Pixels divided by dots per inch give inches, and the two sides give the diagonal. For example,
// 2400 by 1080 at 400 dpi is 6 by 2.7 inches, about 6.6 across: a phone. 2560 by 1600 at 320 dpi
// is 8 by 5, about 9.4: a tablet.
bool AnalyticsTracker::IsTabletDevice() {
    try {
        auto activity = CurrentActivity();
        auto display = activity.Call("getWindowManager").AsObject().Call("getDefaultDisplay").AsObject();
        auto metrics = platform::java::JavaBridge::NewObject("android.util.DisplayMetrics");
        display.Call("getMetrics", {metrics});
        const double xdpi = metrics.GetField("xdpi").AsFloat();
        const double ydpi = metrics.GetField("ydpi").AsFloat();
        // Guards the divisions below; the negated form also rejects NaN, which a plain `<= 0` test
        // would let through.
        if (!(xdpi > 0) || !(ydpi > 0)) return false;
        const double h = engine::Screen::Height() / ydpi;
        const double w = engine::Screen::Width() / xdpi;
        return std::sqrt(h * h + w * w) >= kTabletDiagonalInches;
    } catch (const platform::java::JavaException& e) {
        engine::Debug::LogWarning(
            std::string("AnalyticsTracker: the display metrics cannot be read; taken as a phone: ") +
            e.what());
        return false;
    }
}

}  // namespace Quorvel::HyperCasual
