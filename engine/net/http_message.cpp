/*
 * Finds a reply header by scanning in arrival order, and builds the response for a failed
 * exchange, leaving status 0 with no headers or body.
 */
#include "engine/net/http_message.h"

#include "engine/net/url_check.h"

namespace engine {

std::string HttpResponse::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (net::EqualsIgnoreCase(key, name)) return value;
    }
    return {};
}

HttpResponse HttpResponse::Failed(HttpFailure failure, std::string error) {
    HttpResponse response;
    response.failure = failure;
    response.error = std::move(error);
    return response;
}

}  // namespace engine
