/*
 * Keeps an advertising identifier in step with consent and posts a display event for an impression
 * without a tracking address of its own. Initialize handles the present consent and subscribes to
 * later changes; a grant starts a fetch whose result is stored in idfa under idfaMutex.
 * ExecuteImpression copies that value, asks for consent again, fills an EventPayload and awaits
 * SendEvent, which logs standard exceptions instead of passing them on.
 */
#include "crosspromo/zelt/zelt_impression_target.h"
#include "engine/core/log_text.h"

#include <exception>

#include "crosspromo/service/promo_http.h"
#include "crosspromo/zelt/advertising_identifier_fetch.h"
#include "crosspromo/zelt/zelt_config_node.h"
#include "engine/core/application.h"
#include "engine/net/url_check.h"
#include "framework/core/core.h"
#include "framework/json/json.h"
#include "framework/logging/log.h"
#include "framework/privacy/i_consent_service.h"
#include "framework/utilities/errors.h"
#include "framework/utilities/exceptions.h"

namespace Veldane::CrossPromo::Zelt {

using Privacy::ConsentStatus;
using Privacy::ConsentType;
using Serialization::Json::Json;

// Starting from kDefaultIdfa gives an impression that comes before the fetch has finished a
// well-formed identifier to send.
ZeltImpressionTarget::ZeltImpressionTarget()
    : idfa(kDefaultIdfa),
      httpClient(std::make_unique<engine::HttpClient>(engine::MainThreadQueue::Main(), 1)) {}

// Returns a copy made under the lock, because Fetch may replace the string at a later time.
std::string ZeltImpressionTarget::Idfa() const {
    std::lock_guard lock(idfaMutex);
    return idfa;
}

void ZeltImpressionTarget::Initialize() {
    appId = engine::Application::Identifier();
    idfv.clear();
    auto consent = Core::GetService<Privacy::IConsentService>();
    if (!consent) {
        Log::Warning(
            "[zelt] Consent Service implementation is not available in project. App might be liable for "
            "using IDFA "
            "w/o consent.");
        // With no consent service there is no status to wait for, so the fetch starts at once and
        // no subscription is made.
        FetchIdentifier();
        return;
    }
    OnAdvertisingConsent(static_cast<int>(consent->GetConsentStatus(ConsentType::AdvertisingIdentifier)));
    // A strong pointer in the handler would let the subscription keep its own owner alive. The
    // object must be owned by a shared_ptr: otherwise this weak pointer is empty and later consent
    // changes are ignored.
    std::weak_ptr<ZeltImpressionTarget> weak = weak_from_this();
    consentSubscription =
        consent->ConsentStatusChanged().Subscribe([weak](ConsentType type, ConsentStatus status) {
            if (type != ConsentType::AdvertisingIdentifier) return;
            if (auto self = weak.lock()) self->OnAdvertisingConsent(static_cast<int>(status));
        });
}

void ZeltImpressionTarget::OnAdvertisingConsent(int status) {
    switch (static_cast<ConsentStatus>(status)) {
        case ConsentStatus::Granted:
            FetchIdentifier();
            return;
        // A denial does not clear a stored identifier; ExecuteImpression swaps in the all-zero one
        // when it builds the event.
        case ConsentStatus::Unknown:
        case ConsentStatus::Denied:
            return;
    }
    Exceptions::Throw(ArgumentOutOfRangeException("status"));
}

void ZeltImpressionTarget::FetchIdentifier() {
    Fetch(weak_from_this());
}

// Holds a weak pointer so a pending fetch does not prolong the target's life; a result that
// arrives after its end is dropped. FetchIdentifier discards the task, so errors are logged here,
// and the earlier idfa then stays.
engine::Task<void> ZeltImpressionTarget::Fetch(std::weak_ptr<ZeltImpressionTarget> weak) {
    try {
        const std::string fetched = co_await AdvertisingIdentifierFetch::FetchAsync();
        if (auto self = weak.lock()) {
            // Declared after self, so the mutex is released before self gives up what may be the
            // last reference.
            std::lock_guard lock(self->idfaMutex);
            self->idfa = fetched;
        }
    } catch (const std::exception& error) {
        Log::Error(std::string("[zelt] Error fetching Advertising Identifier. ") + error.what());
    }
}

void ZeltImpressionTarget::Deinitialize() {
    consentSubscription.Reset();
}

// The embedded square is "default" here, while the queue request calls the same unit "video".
std::string ZeltImpressionTarget::PlacementName(AdUnit adUnit) {
    switch (adUnit) {
        case AdUnit::EmbeddedSquare:
            return "default";
        case AdUnit::Banner:
            return "banner";
        case AdUnit::Interstitial:
            return "interstitial";
        case AdUnit::Rewarded:
            return "rewarded";
    }
    throw ArgumentOutOfRangeException("adUnit");
}

engine::Task<bool> ZeltImpressionTarget::ExecuteImpression(AdUnit adUnit, DisplayedAdInfo adInfo) {
    // False tells the caller that this target sent nothing, here because the entry brings its own
    // impression address.
    if (!adInfo.impressionTrackingUrl.empty()) co_return false;
    std::string identifier = Idfa();
    if (auto consent = Core::GetService<Privacy::IConsentService>()) {
        // Only a denied analytics consent stops the event; an unknown one lets it through.
        if (consent->GetConsentStatus(ConsentType::Analytics) == ConsentStatus::Denied) co_return false;
        switch (consent->GetConsentStatus(ConsentType::AdvertisingIdentifier)) {
            case ConsentStatus::Unknown:
            case ConsentStatus::Denied:
                // The status is read again for each impression: if consent was granted at start
                // and denied later, idfa still holds the fetched value but the event carries
                // zeros.
                identifier = kDefaultIdfa;
                break;
            case ConsentStatus::Granted:
                break;
            default:
                throw ArgumentOutOfRangeException("status");
        }
    }
    EventPayload payload;
    payload.idfa = identifier;
    payload.idfv = idfv;
    payload.appId = appId;
    payload.eventType = "display";
    payload.adUnitType = PlacementName(adUnit);
    payload.promotedAppName = adInfo.promotedAppName;
    payload.promotedAppId = adInfo.promotedAppId;
    payload.promotedAppType = adInfo.promotedMediaType;
    payload.clickTrackingUrl = adInfo.clickTrackingUrl;
    payload.assetUrl = adInfo.creationId;
    co_await SendEvent(std::move(payload));
    // True means the event was attempted, since SendEvent returns normally after a failed post
    // too.
    co_return true;
}

engine::Task<void> ZeltImpressionTarget::SendEvent(EventPayload payload) {
    std::string masked;
    try {
        EventPayload forLog = payload;
        // Masks a copy made for the log; the request body below is serialized from the untouched
        // payload.
        forLog.idfa = "***";
        masked = engine::LogText::Cut(Json::SerializeToString(forLog));
        std::string base;
        if (auto config = Core::Config())
            if (auto node = config->GetDeserializedPropertyTree<ZeltConfigNode>(ZeltConfigNode::kKey))
                base = node->serviceUrl;
        engine::HttpRequest request = PromoHttp::Request("POST", PromoHttp::WithPath(base, "api/event"));
        request.headers.emplace_back("Content-Type", "application/json");
        request.body = Json::SerializeToString(payload);
        // Only the status matters: the reply is not read past the cap.
        request.truncateAtLimit = true;
        const engine::HttpResponse response = co_await PromoHttp::SendAsync(*httpClient, std::move(request));
        if (response.IsSuccess()) co_return;
        // A transport failure is a warning with the client's error text, while a reply with a
        // failing status is an error that also shows the masked payload.
        if (response.IsNetworkError()) {
            Log::WarningFormat("[zelt] Failed to send impression event.\nException:{0}\nMessage:\n{1}",
                               "HttpClient", engine::LogText::Cut(response.error));
            co_return;
        }
        Log::ErrorFormat(
            "[zelt] Impression event failed server-side.\nHttp code:{0}\nMessage:\n{1}\nPayload: {2}",
            PromoHttp::StatusName(response.status), engine::LogText::Cut(response.body), masked);
    } catch (const std::exception& error) {
        Log::ErrorFormat("[zelt] Impression event failed client-side.\nException:{0}\nMessage:\n{1}",
                         "std::exception", error.what());
    }
}

}  // namespace Veldane::CrossPromo::Zelt
