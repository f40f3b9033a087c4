#pragma once
// One HTTP exchange as plain data: what is asked and what came back. Bodies are byte strings;
// nothing here interprets them.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    // "GET", "POST" or any other verb, sent as written.
    std::string method = "GET";
    // http or https only; anything else is refused before any connection is made.
    std::string url;
    // Sent in this order. Names must be header tokens and values free of line breaks.
    HttpHeaders headers;
    std::string body;
    // Whole exchange, connection included; 0 waits as long as the server takes.
    double timeoutSeconds = 0;
    // At most kMaxRedirects hops, and never to a scheme other than http or https.
    bool followRedirects = true;
    // A reply body past this size aborts the exchange rather than filling memory.
    std::size_t maxResponseBytes = kDefaultMaxResponseBytes;
    // Called on the client's worker thread after each piece of the reply body arrives, with the
    // bytes so far and the announced length (0 when the server gave none). It must not block and
    // must not touch scene objects.
    std::function<void(std::size_t received, std::size_t total)> onBodyProgress;
    // When set, each piece of the reply body goes here as it arrives, on the worker thread, and
    // the response's body stays empty, so a large download never sits whole in memory. Returning
    // false stops the exchange (a Network failure). maxResponseBytes still bounds the total.
    std::function<bool(std::string_view piece)> onBodyData;
    // A reply body past maxResponseBytes normally fails the exchange (TooLarge). With this set the
    // transfer still stops at the limit, but the answer keeps its status, its headers and the body
    // read so far, and is marked `truncated`: for callers that only need the status.
    bool truncateAtLimit = false;

    static constexpr int kMaxRedirects = 10;
    static constexpr std::size_t kDefaultMaxResponseBytes = 32u << 20;
};

// Why an exchange produced no answer.
enum class HttpFailure {
    None,
    Refused,    // the request was invalid (scheme, method, header) and never sent
    Cancelled,  // HttpClient::Cancel, before the answer was delivered
    Timeout,    // timeoutSeconds ran out
    TooLarge,   // the reply went past maxResponseBytes or the header limit
    Network,    // connection, TLS, protocol or redirect failure
};

struct HttpResponse {
    // The last answer's status; 0 when no answer came.
    long status = 0;
    // The last answer's headers (after redirects, only the final one's), in arrival order.
    HttpHeaders headers;
    std::string body;
    // The body was cut at maxResponseBytes (only with truncateAtLimit).
    bool truncated = false;
    HttpFailure failure = HttpFailure::None;
    // Empty unless failure is set.
    std::string error;

    // No answer came, for any reason above (refused and cancelled included); status is then 0.
    bool IsNetworkError() const { return failure != HttpFailure::None; }
    // An answer with a 2xx status.
    bool IsSuccess() const { return !IsNetworkError() && status >= 200 && status < 300; }
    // The first header of that name, compared without case; empty when absent.
    std::string Header(std::string_view name) const;

    static HttpResponse Failed(HttpFailure failure, std::string error);
};

}  // namespace engine
