/*
 * Starts the attribution SDK and handles its answers, which arrive as named text messages on this
 * component's object. The install's conversion data is the central result: success, failure, the
 * timeout and `GiveUp` all end in `OnReceivedConversionData`, so code waiting for it is released
 * even when no data comes. The source found is passed to analytics as the "ad_network" property.
 * Uninstall tracking is set up alongside and does not hold back the rest.
 */
#include "sdk/apps_flyer_provider.h"

#include "engine/core/debug.h"
#include "engine/prefs/player_prefs.h"
#include "framework/core/core.h"
#include "platform/attribution/attribution_sdk.h"
#include "sdk/firebase_binding.h"
#include "sdk/i_firebase_messaging_service.h"

namespace Quorvel::HyperCasual {

namespace {
using platform::attribution::AttributionSdk;

// Treats a missing key and an empty value alike. Callers test with it before `at`, which would
// throw on a missing key.
bool Present(const std::map<std::string, std::string>& data, const char* key) {
    auto it = data.find(key);
    return it != data.end() && !it->second.empty();
}
}  // namespace

// The handlers are added in the constructor, before `Initialize` gives the SDK this object's name,
// so an early answer finds its handler. The strings are the message names: renaming a method is
// harmless, changing its string cuts the message off.
AppsFlyerProvider::AppsFlyerProvider() {
    AddMessageHandler("onConversionDataSuccess",
                      [this](const std::string& s) { onConversionDataSuccess(s); });
    AddMessageHandler("onConversionDataFail", [this](const std::string& s) { onConversionDataFail(s); });
    AddMessageHandler("onAppOpenAttribution", [this](const std::string& s) { onAppOpenAttribution(s); });
    AddMessageHandler("onAppOpenAttributionFailure",
                      [this](const std::string& s) { onAppOpenAttributionFailure(s); });
    AddMessageHandler("onInviteLinkGenerated", [this](const std::string& s) { onInviteLinkGenerated(s); });
    AddMessageHandler("onInviteLinkGeneratedFailure",
                      [this](const std::string& s) { onInviteLinkGeneratedFailure(s); });
    AddMessageHandler("onOpenStoreLinkGenerated",
                      [this](const std::string& s) { onOpenStoreLinkGenerated(s); });
}

void AppsFlyerProvider::Initialize(const std::string& appId, const std::string& devKey) {
    engine::Debug::Log("START APPS FLYER INITIALIZE ");
    AttributionSdk::InitSDK(devKey, appId, gameObject().GetName());
    // Set before `StartSDK`, so the id is in place when the SDK starts; an empty id is not passed
    // on.
    if (const std::string id = FirebaseBinding::GetAppInstanceId(); !id.empty())
        AttributionSdk::SetCustomerUserId(id);
    AttributionSdk::StartSDK();
    StartCoroutine(ConversionTimeout());
    RegisterUninstallTracking();
    engine::Debug::Log("END APPS FLYER INITIALIZE ");
}

// Takes the same path as a failed conversion, which also keeps the pending timeout from reporting
// again.
void AppsFlyerProvider::GiveUp(const std::string& reason) {
    onConversionDataFail(reason);
}

engine::Routine AppsFlyerProvider::ConversionTimeout() {
    co_await engine::RealSeconds{kConversionTimeoutSeconds};
    // The flag is set by success and failure alike, so the timeout acts only when neither has
    // arrived. It holds back just the timeout: an answer that comes later is still processed.
    if (!hasConversionData) onConversionDataFail("timeout");
}

// A token that already exists is sent at once. Otherwise the subscription waits for one and is
// kept in a member so that it lasts beyond this call.
void AppsFlyerProvider::RegisterUninstallTracking() {
    auto messaging = Core::GetService<Veldane::Native::IFirebaseMessagingService>();
    // The messaging service is optional: without it attribution still works and just this step is
    // left out.
    if (!messaging) {
        engine::Debug::LogWarning(
            "AppsFlyerProvider: the push-messaging service is not part of the framework; uninstall tracking "
            "is skipped");
        return;
    }
    if (const std::string token = messaging->PushToken(); !token.empty()) {
        SetUninstallToken(token);
        return;
    }
    tokenSubscription =
        messaging->TokenReceived().Subscribe([this](const std::string& token) { SetUninstallToken(token); });
}

void AppsFlyerProvider::AttributeAndOpenStore(const std::string& appId, const std::string& campaign,
                                              const std::map<std::string, std::string>& parameters) {
    AttributionSdk::AttributeAndOpenStore(appId, campaign, parameters, gameObject().GetName());
}

void AppsFlyerProvider::SetUninstallToken(const std::string& token) {
    AttributionSdk::UpdateServerUninstallToken(token);
}

// Status "Non-organic" with a media source gives that source as the network. Any other non-empty
// status, or "Non-organic" without a source, gives "organic". Without a status neither the
// property nor the stored source is touched. The campaign is handled separately from the status.
void AppsFlyerProvider::onConversionDataSuccess(const std::string& conversionData) {
    try {
        auto data = AttributionSdk::CallbackStringToDictionary(conversionData);
        // The conversion may yield no dictionary; then nothing is set, but the result still counts
        // as received.
        if (data) {
            if (Present(*data, "af_status")) {
                if (data->at("af_status") == "Non-organic" && Present(*data, "media_source")) {
                    const std::string& source = data->at("media_source");
                    FirebaseBinding::SetProperty("ad_network", source);
                    engine::PlayerPrefs::SetString(kAdSourceKey, source);
                } else {
                    FirebaseBinding::SetProperty("ad_network", "organic");
                    engine::PlayerPrefs::SetString(kAdSourceKey, "organic");
                }
            }
            if (Present(*data, "campaign")) FirebaseBinding::SetProperty("campaign", data->at("campaign"));
        }
    } catch (const std::exception& e) {
        engine::Debug::LogWarning(std::string("AppsFlyerProvider :: onConversionDataSuccess :: ") + e.what());
    }
    // Placed after the try block so that malformed data also ends the wait. Moving it inside would
    // leave waiting code to the timeout.
    hasConversionData = true;
    OnReceivedConversionData();
}

// The reason is not used. The property becomes "unknown", while the source stored in `PlayerPrefs`
// by an earlier success stays as it was.
void AppsFlyerProvider::onConversionDataFail(const std::string&) {
    FirebaseBinding::SetProperty("ad_network", "unknown");
    // Set before the event, so the conversion already counts as finished while the subscribers
    // run.
    hasConversionData = true;
    OnReceivedConversionData();
}

void AppsFlyerProvider::OnReceivedConversionData() {
    ReceivedConversionData.Invoke();
}

void AppsFlyerProvider::onAppOpenAttribution(const std::string& attributionData) {
    // Logged before the conversion, so the raw text is on record even if converting it throws.
    engine::Debug::Log("onAppOpenAttribution: " + attributionData);
    try {
        AttributionSdk::CallbackStringToDictionary(attributionData);
    } catch (const std::exception&) {
        // The converted data is not used; a malformed text only goes unconverted.
    }
}

void AppsFlyerProvider::onAppOpenAttributionFailure(const std::string& error) {
    engine::Debug::Log("onAppOpenAttributionFailure: " + error);
}

void AppsFlyerProvider::onInviteLinkGenerated(const std::string& link) {
    engine::Debug::Log("onInviteLinkGenerated: " + link);
}

void AppsFlyerProvider::onInviteLinkGeneratedFailure(const std::string& error) {
    engine::Debug::Log("onInviteLinkGeneratedFailure: " + error);
}

void AppsFlyerProvider::onOpenStoreLinkGenerated(const std::string& link) {
    engine::Debug::Log("onOpenStoreLinkGenerated: " + link);
}

}  // namespace Quorvel::HyperCasual
