/*
 * Builds request bodies from finished JSON text, moved in unparsed.
 */
#include "framework/json/json_http_content.h"

namespace Veldane::Serialization::Json {

JsonHttpContent JsonHttpContent::FromJsonText(std::string json) {
    // Without the Raw tag, the template constructor would serialize the text again.
    return JsonHttpContent(Raw{}, std::move(json));
}

JsonPayload JsonPayload::FromJsonText(std::string json, std::string method) {
    return JsonPayload(Raw{}, std::move(json), std::move(method));
}

}  // namespace Veldane::Serialization::Json
