/*
 * Carries an ad object through show, impression, click and close. A web-view Show sends the ad's
 * identifier, host page and content description to a static Java method; the outcome arrives later
 * as OnAdExecuted, which records the impression before it raises Shown. A click runs the service's
 * processing as a task and raises Clicked when that ends. The disposed flag makes a Show of a
 * finished ad raise an error, and the impressed flag keeps one ad from being counted twice.
 */
#include "crosspromo/service/promotion_ads.h"

#include "crosspromo/service/cross_promo_service.h"
#include "crosspromo/service/unit_controllers.h"
#include "engine/core/component.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/task.h"
#include "framework/json/json_writer.h"
#include "framework/logging/log.h"
#include "framework/threading/thread_utility.h"
#include "framework/utilities/errors.h"
#include "framework/utilities/exceptions.h"
#include "framework/utilities/native_proxy_utility.h"
#include "platform/java/java_bridge.h"

namespace Veldane::CrossPromo {

namespace {

// The parameters are taken by value because they must live in the coroutine frame across the wait;
// references could dangle once the caller has returned. `ad` is never read: it only keeps the ad
// alive until the processing is done.
engine::Task<void> ClickThen(CrossPromoService* service, AdUnit unit, DisplayedAdInfo info,
                             std::shared_ptr<PromotionAd> ad, std::function<void()> after) {
    // With no service there is nothing to wait for, and the click still ends in `after`.
    if (service) co_await service->ExecuteClickAsync(unit, info);
    (void)ad;
    after();
}

constexpr const char* kBannerClass = "com.quorvel.crosspromotion.WebViewBanner";
constexpr const char* kInterstitialClass = "com.quorvel.crosspromotion.WebViewInterstitial";
constexpr const char* kRewardedClass = "com.quorvel.crosspromotion.WebViewRewarded";
// Looked up by name at run time, so the spelling has to match the Java interface letter for
// letter; the compiler cannot check it.
constexpr const char* kListenerInterface = "com.quorvel.crosspromotion.WebViewAdEventListner";

// Runs work at the end of the frame from a routine on the native proxies' parent object.
class EndOfFrameRelay : public engine::Component {
public:
    engine::Routine Run(std::function<void()> work) {
        co_await engine::EndOfFrame{};
        work();
    }
};

// Without a runtime or a parent object no routine can be started, so the work runs at once instead
// of being lost. Otherwise the first call adds the relay component and later calls reuse it.
void AtEndOfFrame(std::function<void()> work) {
    engine::GameObject* parent = engine::Runtime::Current() ? Native::NativeProxyUtility::Parent() : nullptr;
    if (!parent) {
        work();
        return;
    }
    auto* relay = parent->GetComponent<EndOfFrameRelay>();
    if (!relay) relay = parent->AddComponent<EndOfFrameRelay>();
    relay->StartCoroutine(relay->Run(std::move(work)));
}

}  // namespace

PromotionAd::PromotionAd(AdUnit unit, DisplayedAdInfo info, CrossPromoService* service,
                         std::string identifier)
    : unit(unit), info(std::move(info)), service(service), identifier(std::move(identifier)) {}

// Callers must test the result and leave: the false covers the case where Throw returns instead of
// unwinding.
bool PromotionAd::CheckUsable() {
    if (!disposed) return true;
    Exceptions::Throw(InvalidOperationException(kDisposedMessage));
    return false;
}

void PromotionAd::RecordImpression() {
    if (impressed) return;
    // Set before the service is called, so a nested call made during ExecuteImpression finds the
    // impression already taken. It is set without a service too.
    impressed = true;
    if (service) service->ExecuteImpression(unit, info);
}

void PromotionAd::Click() {
    // The pointer keeps the ad alive through the click processing even if its controller forgets
    // it meanwhile. It requires that the ad is owned by a shared_ptr; on any other object
    // shared_from_this throws.
    auto self = shared_from_this();
    ClickThen(service, unit, info, self, [self] { self->clicked.Invoke(); });
}

// Handlers of Hidden run while the ad is not yet disposed.
void PromotionAd::Hide() {
    hidden.Invoke();
    Dispose();
}

void PromotionAd::Destroy() {
    Dispose();
}

void PromotionAd::Impress() {
    RecordImpression();
}

WebViewPromotion::WebViewPromotion(AdUnit unit, DisplayedAdInfo info, CrossPromoService* service,
                                   std::string identifier, std::string host, std::string content)
    : PromotionAd(unit, std::move(info), service, std::move(identifier)),
      localHostAssetUrl(std::move(host)),
      localContentAssetUrl(std::move(content)) {}

// A failed show leaves the impression unrecorded and does not dispose the ad.
void WebViewPromotion::OnAdExecuted(bool success) {
    if (!success) {
        showFailed.Invoke();
        return;
    }
    RecordImpression();
    shown.Invoke();
}

// For a content path of ad.html this gives {"$asset_path_0$":"ad.html"}.
std::string WebViewPromotion::ContentDescription() const {
    using Serialization::Json::JsonWriter;
    return "{" + JsonWriter::Enquote("$asset_path_0$") + ":" + JsonWriter::Enquote(localContentAssetUrl) +
           "}";
}

void WebViewPromotion::ShowThrough(const char* what, const char* className, const char* method,
                                   platform::java::JavaArgs args) {
    Log::Info(std::string("[CP] Show ") + what + " with id " + identifier + ".\nHost asset " +
              localHostAssetUrl + "\nContents:" + ContentDescription());
    try {
        platform::java::JavaBridge::CallStatic(className, method, std::move(args));
    } catch (const platform::java::JavaException& e) {
        // Nothing will answer a show the plugin never took.
        Log::Error(std::string("[CP] The ") + what + " could not be shown: " + e.what());
        // Held weakly so that the delayed failure does not prolong the ad's life: if the last
        // owner lets go before the frame ends, nothing is raised.
        std::weak_ptr<PromotionAd> weak = shared_from_this();
        AtEndOfFrame([weak] {
            if (auto self = weak.lock()) self->ShowFailed().Invoke();
        });
    }
}

void Banner::Show() {
    if (!CheckUsable()) return;
    ShowThrough("banner", kBannerClass, "ShowBanner", {identifier, localHostAssetUrl, ContentDescription()});
}

// Hidden is raised even when the plugin call fails. This is the only place that raises it for a
// banner, since the controller merely logs the plugin's own hidden report.
void Banner::Hide() {
    Log::Info("[CP] Hide banner");
    try {
        platform::java::JavaBridge::CallStatic(kBannerClass, "HideBanner");
    } catch (const platform::java::JavaException& e) {
        Log::Error(std::string("[CP] The banner could not be hidden: ") + e.what());
    }
    hidden.Invoke();
}

// Disposing comes first, so a failed unload still leaves the banner unusable. The controller keeps
// its entry until the plugin reports "unloaded".
void Banner::Destroy() {
    Dispose();
    try {
        platform::java::JavaBridge::CallStatic(kBannerClass, "UnloadBanner");
    } catch (const platform::java::JavaException& e) {
        Log::Error(std::string("[CP] The banner could not be unloaded: ") + e.what());
    }
}

void Interstitial::Show() {
    if (!CheckUsable()) return;
    ShowThrough("interstitial", kInterstitialClass, "ShowInterstitial",
                {identifier, localHostAssetUrl, ContentDescription()});
}

void Rewarded::Show() {
    if (!CheckUsable()) return;
    auto listener = std::make_shared<platform::java::JavaProxy>(kListenerInterface);
    listener->On("OnAdEventReceived", [](platform::java::JavaArgs& args) -> platform::java::JavaValue {
        // A missing or non-string argument reads as an empty text, so a short report neither
        // indexes past the end nor throws.
        auto text = [&args](size_t i) {
            return i < args.size() && args[i].Is<std::string>() ? args[i].AsString() : std::string();
        };
        std::string adId = text(0), eventId = text(1), data = text(2);
        engine::Debug::Log("ENTER callback OnAndroidAdEventReceived: " + adId + " " + eventId + " " + data);
        // The texts are captured by value because this callback returns before the main thread
        // runs the work. The controller is looked up only then, so a report that outlives its
        // controller is logged and dropped.
        Utility::ThreadUtility::ExecuteOnMainThread(
            [adId, eventId, data] { RewardedController::HandleAdEvent(adId, eventId, data); });
        return {};
    });
    ShowThrough("rewarded", kRewardedClass, "ShowRewarded",
                {identifier, localHostAssetUrl, ContentDescription(), std::move(listener)});
}

// A close asked for by the game counts as one without a reward.
void Rewarded::Hide() {
    HideWithResult(false);
}

// The disposed flag and the result are set before either event, so a handler that reads
// GrantReward already sees the final value.
void Rewarded::HideWithResult(bool granted) {
    Dispose();
    grantReward = granted;
    hiddenWithResult.Invoke(granted);
    hidden.Invoke();
}

void EmbeddedSquare::Show() {
    Exceptions::Throw(NotSupportedException(
        "This method is not supported for EmbeddedSquare. Use Show with a target texture and a host object "
        "instead."));
}

void EmbeddedSquare::Click() {
    // A second click during processing is dropped, so one tap sequence cannot start two click
    // tasks for the same square.
    if (!CheckUsable() || clicking) return;
    clicking = true;
    auto self = std::static_pointer_cast<EmbeddedSquare>(shared_from_this());
    ClickThen(service, unit, info, self, [self] {
        // Cleared before the event, so a handler of Clicked may start the next click.
        self->clicking = false;
        self->clicked.Invoke();
    });
}

// Destroy comes here as well, so a Hide followed by a Destroy raises the disposed error on the
// second call.
void EmbeddedSquare::Hide() {
    if (!CheckUsable()) return;
    hidden.Invoke();
    Dispose();
}

void EmbeddedSquare::Impress() {
    if (!CheckUsable()) return;
    // Acts only when automatic recording is switched off; otherwise a manual call is ignored.
    if (!AutoExecuteImpression) RecordImpression();
}

}  // namespace Veldane::CrossPromo
