/*
 * Asks the promotion server for queues of promoted apps and hands each unit's entries to its
 * controller. Initialize stores the lookup and the settings, then consent decides: a grant, or no
 * consent service, leads to an identifier fetch and then Query; a denial queries with the all-zero
 * identifier; an unknown status waits for a change. Query checks the settings, Send posts with
 * retries, ProcessResponse parses the reply, and Deliver converts and filters the entries. Both
 * coroutines hold a shared pointer to the source, so it outlives their waits.
 */
#include "crosspromo/zelt/zelt_waterfall_source.h"
#include "engine/core/log_text.h"

#include <exception>

#include "crosspromo/service/promo_http.h"
#include "crosspromo/service/unit_controllers.h"
#include "crosspromo/zelt/advertising_identifier_fetch.h"
#include "engine/net/url_check.h"
#include "framework/core/core.h"
#include "framework/json/json.h"
#include "framework/logging/log.h"
#include "framework/metadata/application_metadata_service.h"
#include "framework/metadata/system_locale_provider.h"
#include "framework/privacy/i_consent_service.h"
#include "framework/utilities/errors.h"

namespace Veldane::CrossPromo::Zelt {

using Privacy::ConsentStatus;
using Privacy::ConsentType;
using Serialization::Json::Json;

namespace {

bool IsWebAddress(const std::string& url) {
    // UrlRefusal gives the reason for a refusal, so an empty text means the address is accepted.
    return engine::net::UrlRefusal(url, {"http", "https"}).empty();
}

// The sent body for a log line: the identifier never appears in the log.
std::string MaskedBody(QueuePayload payload) {
    // The payload was taken by value, so the caller's copy keeps the real identifier for its
    // requests.
    payload.idfa = "***";
    return engine::LogText::Cut(Json::SerializeToString(payload));
}

}  // namespace

ZeltWaterfallSource::ZeltWaterfallSource()
    : idfa(kDefaultIdfa), client(std::make_unique<engine::HttpClient>(engine::MainThreadQueue::Main(), 1)) {}

std::string ZeltWaterfallSource::QueueUrl(const std::string& serviceUrl) {
    return PromoHttp::WithPath(serviceUrl, "api/queue");
}

void ZeltWaterfallSource::Initialize(ControllerLookup getAdController) {
    // The lookup, node and app id must be in place before consent is handled, because a denied
    // status runs Query before Initialize returns.
    GetAdController = std::move(getAdController);
    if (auto config = Core::Config())
        configNode = config->GetDeserializedPropertyTree<ZeltConfigNode>(ZeltConfigNode::kKey);
    // A missing node is replaced by the defaults, which ask for all four units at the default
    // address.
    if (!configNode) configNode = std::make_shared<ZeltConfigNode>();
    auto metadata = Core::GetService<Metadata::IApplicationMetadataService>();
    // Without the metadata service the id stays empty, and Query then stops with a warning.
    appId = metadata ? metadata->StoreApplicationIdentifier() : std::string();
    idfv.clear();
    Log::Info("Initializing zelt waterfall source");
    auto consent = Core::GetService<Privacy::IConsentService>();
    if (!consent) {
        Log::Warning(
            "[zelt] Consent Service implementation is not available in project. App might be liable for "
            "using IDFA "
            "w/o consent.");
        FetchIdentifierAndQuery();
        return;
    }
    OnConsentStatus(static_cast<int>(consent->GetConsentStatus(ConsentType::AdvertisingIdentifier)));
}

void ZeltWaterfallSource::OnConsentStatus(int status) {
    switch (static_cast<ConsentStatus>(status)) {
        // Nothing is sent while the status is unknown; the handler below takes one change of the
        // identifier consent and starts over with it.
        case ConsentStatus::Unknown: {
            auto consent = Core::GetService<Privacy::IConsentService>();
            if (!consent) return;
            std::weak_ptr<ZeltWaterfallSource> weak = weak_from_this();
            consentSubscription =
                consent->ConsentStatusChanged().Subscribe([weak](ConsentType type, ConsentStatus changed) {
                    if (type != ConsentType::AdvertisingIdentifier) return;
                    auto self = weak.lock();
                    if (!self) return;
                    // Unsubscribing from inside the dispatch is safe; the handler runs to its end.
                    self->consentSubscription.Reset();
                    // Must come after the reset: if the new status is Unknown again, this call
                    // makes a fresh subscription, which a reset afterwards would destroy.
                    self->OnConsentStatus(static_cast<int>(changed));
                });
            return;
        }
        case ConsentStatus::Granted:
            FetchIdentifierAndQuery();
            return;
        // A denial limits the identifier, not the query itself.
        case ConsentStatus::Denied:
            idfa = kDefaultIdfa;
            Query();
            return;
    }
    throw ArgumentOutOfRangeException("status");
}

void ZeltWaterfallSource::FetchIdentifierAndQuery() {
    // shared_from_this raises an exception unless a shared_ptr owns the source, so it cannot be
    // used as a plain local object.
    FetchThenQuery(shared_from_this());
}

// The coroutine reads and writes members through this, so self must stay a by-value parameter: it
// keeps the source alive while the fetch is suspended.
engine::Task<void> ZeltWaterfallSource::FetchThenQuery(std::shared_ptr<ZeltWaterfallSource> self) {
    try {
        idfa = co_await AdvertisingIdentifierFetch::FetchAsync();
    } catch (const std::exception& error) {
        Log::Error(std::string("[zelt] Error fetching Advertising Identifier. ") + error.what());
        // A fetch that throws ends the run without a query, while a missing or unsupported
        // identifier comes back as the all-zero one and the query goes ahead.
        co_return;
    }
    try {
        Query();
    } catch (const std::exception& error) {
        Log::Error(std::string("[zelt] Error fetching Advertising Identifier. ") + error.what());
    }
    (void)self;
}

// A request under way is not cancelled. When its reply arrives, ProcessResponse finds no node and
// returns before delivering.
void ZeltWaterfallSource::Deinitialize() {
    GetAdController = nullptr;
    configNode.reset();
}

engine::Task<std::shared_ptr<IAdSignature>> ZeltWaterfallSource::GetSkAdNetworkSignatureAsync(
    const std::string&, AdUnit, const std::string&) {
    // This source has no signatures, so the task is already complete and holds a null pointer.
    return engine::FromResult(std::shared_ptr<IAdSignature>());
}

QueuePayload ZeltWaterfallSource::BuildPayload() const {
    QueuePayload payload;
    payload.idfa = idfa;
    payload.idfv = idfv;
    payload.appId = appId;
    payload.regionCode = Metadata::SystemLocaleProvider::RegionInfo().TwoLetterISORegionName();
    payload.deviceLanguage = Metadata::SystemLocaleProvider::CultureInfo().TwoLetterISOLanguageName();
    if (configNode) {
        // The names must match the keys registered for QueueAdUnits. With only banners and
        // rewarded enabled the list is "banner", "rewarded".
        if (configNode->queryForBanners) payload.adUnits.push_back("banner");
        if (configNode->queryForEmbeddedSquare) payload.adUnits.push_back("video");
        if (configNode->queryForInterstitials) payload.adUnits.push_back("interstitial");
        if (configNode->queryForRewarded) payload.adUnits.push_back("rewarded");
    }
    return payload;
}

void ZeltWaterfallSource::Query() {
    // Both checks come before the payload is built, so a setup that cannot give a useful reply
    // costs no request.
    if (appId.empty()) {
        Log::Warning("[zelt] App Id is not set in Zelt Config Node. Won't query service for ads.");
        return;
    }
    if (!configNode || (!configNode->queryForBanners && !configNode->queryForEmbeddedSquare &&
                        !configNode->queryForInterstitials && !configNode->queryForRewarded)) {
        Log::Warning(
            "[zelt] There's no ad unit for which 'Use' is marked as 'true' in the Zelt Config Node. Won't "
            "query "
            "service for ads.");
        return;
    }
    Send(shared_from_this(), BuildPayload());
}

engine::Task<void> ZeltWaterfallSource::Send(std::shared_ptr<ZeltWaterfallSource> self,
                                             QueuePayload payload) {
    try {
        // Address and body are fixed before the loop, so each retry repeats the same request even
        // if the settings or the identifier change meanwhile.
        const std::string address = QueueUrl(configNode ? configNode->serviceUrl : std::string());
        const std::string body = Json::SerializeToString(payload);
        for (int attempt = 1; attempt <= kAttempts; ++attempt) {
            Log::InfoFormat("Querying {0} on attempt {1} of {2}", engine::LogText::Cut(address), attempt,
                            kAttempts);
            engine::HttpRequest request = PromoHttp::Request("POST", address);
            request.headers.emplace_back("Content-Type", "application/json");
            request.body = body;
            // A reply past the cap fails the attempt rather than being held whole.
            const engine::HttpResponse response = co_await PromoHttp::SendAsync(*client, std::move(request));
            // A network error counts as status 0, so it cannot be taken for a 400 and reaches the
            // retry path.
            const long status = response.IsNetworkError() ? 0 : response.status;
            // Repeating an identical body would not cure a bad request, so this status ends the
            // loop at once.
            if (status == 400) {
                Log::Error("[zelt] Bad Request. No retry attempts will be made.\nRequest sent:" +
                           MaskedBody(payload) +
                           "\nResponse received:" + engine::LogText::Cut(response.body));
                co_return;
            }
            if (response.IsSuccess()) {
                // Handled before parsing, because a 204 reply has no body and would otherwise be
                // reported as a null one.
                if (status == 204) {
                    Log::Info(
                        "[zelt] queue request was successful, but no content is available for this app.");
                    co_return;
                }
                // An exception raised while parsing lands in the catch below and ends the run, so
                // a malformed reply is not requested again.
                ProcessResponse(response.body);
                co_return;
            }
            Log::WarningFormat(
                "[zelt] Could not fetch data from server on attempt {0} of {1}. Http return code: {2}. "
                "Waiting {3} "
                "seconds to retry.",
                attempt, kAttempts, status == 0 ? std::string("0") : PromoHttp::StatusName(status),
                kRetryWaitSeconds);
            // Checked before the delay, so the last failure does not wait: a limit of 3 would give
            // three requests and two waits.
            if (attempt == kAttempts) {
                Log::ErrorFormat("[zelt] Could not fetch queue data after {0} failed attempts.", kAttempts);
                co_return;
            }
            // Delay takes milliseconds, hence the factor of 1000.
            co_await engine::Delay(kRetryWaitSeconds * 1000);
        }
    } catch (const std::exception& error) {
        Log::Error(std::string("[zelt] Exception during communication with server.\n") + error.what());
    }
    (void)self;
}

// Copies the fields all elements share and leaves the creatives to convert, which differs by unit.
// For a disabled unit, an empty queue or a missing controller it returns early, and the controller
// keeps the data it had.
template <typename E, typename Convert>
void ZeltWaterfallSource::Deliver(const std::vector<E>& elements, bool enabled, AdUnit unit,
                                  const char* unitName, Convert convert) {
    if (!enabled) return;
    if (elements.empty()) {
        Log::Warning(std::string("[zelt] Response for ") + unitName +
                     " was successful, but the queue is empty!");
        return;
    }
    IAdUnitController* controller = GetAdController ? GetAdController(unit) : nullptr;
    if (!controller) {
        Log::Error("[zelt] Could not communicate with Ad Controller to set waterfalls data");
        return;
    }
    std::vector<WaterfallEntry> entries;
    for (const auto& element : elements) {
        WaterfallEntry entry;
        entry.internalId = element.appId;
        entry.targetPlacement = "default";
        entry.impressionUrl = element.impressionUrl;
        entry.clickUrl = element.clickUrl;
        entry.displayName = element.appName;
        entry.mediaType = element.mediaType;
        entry.appStoreProductPageId = element.appStoreProductPageId;
        entry.alternativeClickUrl = element.alternativeClickUrl;
        // Has to run before the address check, since it fills hostAssetUrl and the "video" asset
        // that are tested next.
        convert(element, entry);
        const std::string& video = entry.contentAssetsUrl["video"];
        // The video address is required, the host page optional, as embedded squares have none. An
        // interstitial with an https video and an empty page is kept; with an ftp page it is
        // skipped, and the remaining entries still go through.
        if (!IsWebAddress(video) || (!entry.hostAssetUrl.empty() && !IsWebAddress(entry.hostAssetUrl))) {
            Log::WarningFormat(
                "[zelt] Skipping the {0} entry of {1}: its creatives are not http or https addresses.",
                unitName, engine::LogText::Cut(element.appId));
            continue;
        }
        entries.push_back(std::move(entry));
    }
    // Entries keep the order of the reply. If all were skipped, the controller receives an empty
    // list.
    controller->SetWaterfallsData(entries);
}

void ZeltWaterfallSource::ProcessResponse(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // Catches a blank body and a bare null ahead of the parser: for two spaces followed by null,
    // first is 2 and the comparison matches.
    if (first == std::string::npos || text.compare(first, 4, "null") == 0) {
        Log::Warning("[zelt] Queue response was successful, but the response body is null!");
        return;
    }
    // The reader lets a bare word pass as a value; a queue is an object or nothing.
    if (text[first] != '{') throw FormatException("The queue response is not a JSON object.");
    auto tree = Json::GetPropertyTreeFromJson(text);
    if (!tree) {
        Log::Warning("[zelt] Queue response was successful, but the response body is null!");
        return;
    }
    const QueueResponse response = Json::DeserializeFromPropertyTree<QueueResponse>(tree);
    // A different id is only logged; the entries are delivered all the same.
    if (response.appId != appId)
        Log::WarningFormat(
            "[zelt] Queue response has a different app id than queried!. Queried: `{0}` Got: `{1}`", appId,
            engine::LogText::Cut(response.appId));
    if (!configNode) return;
    const std::string bannerHost = configNode->bannerHtmlContainer;
    // A width of 728 selects the ipad creative, while 320 or exactly 700 selects the standard one.
    const bool wide = BannerController::GetSupportedBannerSize().width > 700;
    // Banners take their host page from the settings rather than the reply, and their creative
    // travels under the "video" role that Deliver checks. Capturing by reference works because
    // Deliver calls convert before it returns.
    Deliver(response.queueAdUnits.banners, configNode->queryForBanners, AdUnit::Banner, "banners",
            [&](const BannerQueueResponseElement& element, WaterfallEntry& entry) {
                const std::string creative =
                    wide ? element.assets.ipadBannerUrl : element.assets.standardBannerUrl;
                entry.hostAssetUrl = bannerHost;
                entry.contentAssetsUrl["video"] = creative;
                entry.creationId = creative;
            });
    // No host page is set, so hostAssetUrl stays empty and Deliver checks the video address alone.
    Deliver(response.queueAdUnits.embeddedSquares, configNode->queryForEmbeddedSquare, AdUnit::EmbeddedSquare,
            "embedded squares", [](const EmbeddedSquareQueueResponseElement& element, WaterfallEntry& entry) {
                entry.contentAssetsUrl["video"] = element.assets.videoUrl;
                entry.creationId = element.assets.videoUrl;
            });
    // Here the host page comes with each element, and the video address doubles as the creationId.
    Deliver(response.queueAdUnits.interstitials, configNode->queryForInterstitials, AdUnit::Interstitial,
            "interstitials", [](const InterstitialQueueResponseElement& element, WaterfallEntry& entry) {
                entry.hostAssetUrl = element.assets.htmlUrl;
                entry.contentAssetsUrl["video"] = element.assets.videoUrl;
                entry.creationId = element.assets.videoUrl;
            });
    Deliver(response.queueAdUnits.rewarded, configNode->queryForRewarded, AdUnit::Rewarded, "rewarded",
            [](const RewardedQueueResponseElement& element, WaterfallEntry& entry) {
                entry.hostAssetUrl = element.assets.htmlUrl;
                entry.contentAssetsUrl["video"] = element.assets.videoUrl;
                entry.creationId = element.assets.videoUrl;
            });
}

}  // namespace Veldane::CrossPromo::Zelt
