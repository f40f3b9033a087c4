#include "crosspromo/service/default_targets.h"
#include "engine/core/log_text.h"

#include <stdexcept>

#include "crosspromo/service/promo_http.h"
#include "engine/net/url_check.h"
#include "engine/net/url_opener.h"
#include "framework/logging/log.h"

namespace Veldane::CrossPromo {

namespace {

// One worker: impressions and clicks are rare and small.
std::unique_ptr<engine::HttpClient> NewClient() {
    return std::make_unique<engine::HttpClient>(engine::MainThreadQueue::Main(), 1);
}

std::string HostOf(const std::string& url) {
    const size_t start = url.find("://");
    if (start == std::string::npos) return {};
    const size_t hostStart = start + 3;
    const size_t hostEnd = url.find_first_of("/?#", hostStart);
    std::string authority =
        url.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
    if (const size_t at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
    if (const size_t colon = authority.rfind(':'); colon != std::string::npos)
        authority = authority.substr(0, colon);
    return authority;
}

std::string QueryOf(const std::string& url) {
    const size_t question = url.find('?');
    if (question == std::string::npos) return {};
    const size_t hash = url.find('#', question);
    return url.substr(question, hash == std::string::npos ? std::string::npos : hash - question);
}

engine::HttpRequest Get(const std::string& url, bool followRedirects) {
    engine::HttpRequest request = PromoHttp::Request("GET", url, followRedirects);
    // Only the status matters: the reply is not read past the cap.
    request.truncateAtLimit = true;
    return request;
}

}  // namespace

bool IsOpenableLink(const std::string& url) {
    if (engine::net::UrlRefusal(url, {"http", "https"}).empty()) return true;
    constexpr std::string_view market = "market://details";
    if (url.compare(0, market.size(), market) != 0 || engine::net::HasSpaceOrControl(url)) return false;
    return url.size() == market.size() || url[market.size()] == '?';
}

DefaultImpressionTarget::DefaultImpressionTarget() : httpClient(NewClient()) {}

engine::Task<bool> DefaultImpressionTarget::ExecuteImpression(AdUnit, DisplayedAdInfo adInfo) {
    if (adInfo.impressionTrackingUrl.empty()) co_return false;
    // A tracking address that is not a web address is never fetched: the tries fail at once.
    const bool fetchable = engine::net::UrlRefusal(adInfo.impressionTrackingUrl, {"http", "https"}).empty();
    for (int attempt = 1; attempt <= 3; ++attempt) {
        bool success = false;
        try {
            if (fetchable) {
                engine::HttpResponse response =
                    co_await PromoHttp::SendAsync(*httpClient, Get(adInfo.impressionTrackingUrl, true));
                success = response.IsSuccess();
            }
        } catch (const std::exception& error) {
            Log::WarningFormat("[cp] Unexpected exception when sending impression.\n{0}", error.what());
        }
        if (success) co_return true;
        Log::WarningFormat("[cp] Can't execute impression request on attempt {0} of 3.", attempt);
    }
    co_return false;
}

void RedirectAndOpenStoreClickTarget::Initialize() {
    httpClient = NewClient();
}

std::string RedirectAndOpenStoreClickTarget::StoreLinkFor(const std::string& url) {
    if (HostOf(url).find(kStoreHost) != std::string::npos) return "market://details" + QueryOf(url);
    return url;
}

engine::Task<bool> RedirectAndOpenStoreClickTarget::ExecuteClick(AdUnit, DisplayedAdInfo adInfo) {
    if (adInfo.clickTrackingUrl.empty() || !httpClient) co_return false;
    // Only web addresses are asked where they lead; anything else is the fallback's to refuse.
    if (!engine::net::UrlRefusal(adInfo.clickTrackingUrl, {"http", "https"}).empty()) co_return false;
    engine::HttpResponse response =
        co_await PromoHttp::SendAsync(*httpClient, Get(adInfo.clickTrackingUrl, false));
    if (response.IsNetworkError()) co_return false;
    std::string target = adInfo.clickTrackingUrl;
    if (response.status == 302) target = response.Header("Location");
    // A relative or foreign "Location" is refused here, so the fallback runs.
    if (!engine::net::UrlRefusal(target, {"http", "https"}).empty()) co_return false;
    const std::string link = StoreLinkFor(target);
    if (!IsOpenableLink(link)) co_return false;
    co_return engine::UrlOpener::Open(link);
}

void DefaultClickTarget::Initialize() {
    httpClient = NewClient();
}

engine::Task<bool> DefaultClickTarget::ExecuteClick(AdUnit, DisplayedAdInfo adInfo) {
    if (!adInfo.alternativeClickUrl.empty()) {
        if (!engine::net::UrlRefusal(adInfo.clickTrackingUrl, {"http", "https"}).empty())
            throw std::invalid_argument("The click address " + engine::LogText::Cut(adInfo.clickTrackingUrl) +
                                        " is not a valid http or https address.");
        if (!IsOpenableLink(adInfo.alternativeClickUrl))
            throw std::invalid_argument("The alternative click address " +
                                        engine::LogText::Cut(adInfo.alternativeClickUrl) +
                                        " may not be opened.");
        auto tracking = PromoHttp::SendAsync(*httpClient, Get(adInfo.clickTrackingUrl, true));
        engine::UrlOpener::Open(adInfo.alternativeClickUrl);
        co_await tracking;
        co_return true;
    }
    if (!adInfo.clickTrackingUrl.empty()) {
        if (!IsOpenableLink(adInfo.clickTrackingUrl))
            throw std::invalid_argument("The click address " + engine::LogText::Cut(adInfo.clickTrackingUrl) +
                                        " may not be opened.");
        engine::UrlOpener::Open(adInfo.clickTrackingUrl);
        co_return true;
    }
    co_return false;
}

}  // namespace Veldane::CrossPromo
