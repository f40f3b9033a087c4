#include "crosspromo/service/promo_http.h"

#include <map>

#include "engine/net/url_check.h"

namespace Veldane::CrossPromo {

double PromoHttp::ExchangeTimeoutSeconds = 30;

engine::Task<engine::HttpResponse> PromoHttp::SendAsync(engine::HttpClient& client,
                                                        engine::HttpRequest request) {
    engine::TaskCompletionSource<engine::HttpResponse> source;
    client.Send(std::move(request), [source](engine::HttpResponse response) mutable {
        source.TrySetResult(std::move(response));
    });
    return source.GetTask();
}

engine::HttpRequest PromoHttp::Request(std::string method, std::string url, bool followRedirects) {
    engine::HttpRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    request.followRedirects = followRedirects;
    request.timeoutSeconds = ExchangeTimeoutSeconds;
    request.maxResponseBytes = kMaxReplyBytes;
    return request;
}

std::string PromoHttp::StatusName(long status) {
    static const std::map<long, const char*> names = {
        {100, "Continue"},
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {204, "NoContent"},
        {301, "MovedPermanently"},
        {302, "Found"},
        {303, "SeeOther"},
        {304, "NotModified"},
        {307, "TemporaryRedirect"},
        {308, "PermanentRedirect"},
        {400, "BadRequest"},
        {401, "Unauthorized"},
        {403, "Forbidden"},
        {404, "NotFound"},
        {405, "MethodNotAllowed"},
        {408, "RequestTimeout"},
        {409, "Conflict"},
        {410, "Gone"},
        {413, "RequestEntityTooLarge"},
        {415, "UnsupportedMediaType"},
        {422, "UnprocessableEntity"},
        {429, "TooManyRequests"},
        {500, "InternalServerError"},
        {501, "NotImplemented"},
        {502, "BadGateway"},
        {503, "ServiceUnavailable"},
        {504, "GatewayTimeout"},
    };
    auto found = names.find(status);
    return found == names.end() ? std::to_string(status) : found->second;
}

std::string PromoHttp::WithPath(const std::string& url, const std::string& path) {
    if (!engine::net::UrlRefusal(url, {"http", "https"}).empty()) return {};
    const size_t hostStart = url.find("://") + 3;
    const size_t hostEnd = url.find_first_of("/?#", hostStart);
    std::string rest = hostEnd == std::string::npos ? std::string() : url.substr(hostEnd);
    const size_t tail = rest.find_first_of("?#");
    const std::string suffix = tail == std::string::npos ? std::string() : rest.substr(tail);
    std::string result = url.substr(0, hostEnd == std::string::npos ? url.size() : hostEnd);
    result += "/";
    result += path;
    result += suffix;
    return result;
}

}  // namespace Veldane::CrossPromo
