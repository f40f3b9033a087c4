#pragma once
// HTTP for the promotion service's exchanges: a request awaited as a task (answers arrive on
// the main thread), the standard name of a status for log lines, and the cut applied to reply
// bodies (a reply past the cap is not read further).
#include <string>

#include "engine/core/task.h"
#include "engine/net/http_client.h"

namespace Veldane::CrossPromo {

class PromoHttp {
public:
    // Every exchange of the connector, the targets and the display events; tests set it shorter.
    static double ExchangeTimeoutSeconds;
    static constexpr std::size_t kMaxReplyBytes = 1u << 20;

    static engine::Task<engine::HttpResponse> SendAsync(engine::HttpClient& client,
                                                        engine::HttpRequest request);
    // A GET or POST with the time-out and the reply cap set.
    static engine::HttpRequest Request(std::string method, std::string url, bool followRedirects = true);
    // "InternalServerError", "BadRequest", ...; the number for a status without a standard name.
    static std::string StatusName(long status);
    // `url` with its path replaced by `path` (query and fragment kept); empty when it is not an
    // http or https address with a host.
    static std::string WithPath(const std::string& url, const std::string& path);
};

}  // namespace Veldane::CrossPromo
