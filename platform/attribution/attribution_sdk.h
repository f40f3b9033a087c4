#pragma once
// The simulated attribution service's engine plugin: the calls the SDK makes (initialise with a
// developer key, an app id and the name of the object that receives the callbacks; customer user
// id; start; its own user id; additional data; attribute-and-open-store; the server uninstall
// token; the callback-text converter). Callbacks arrive as engine messages to the receiver object
// after the configured delay from `StartSDK`: "onConversionDataSuccess" with the conversion data as
// a JSON object, or "onConversionDataFail" with the failure text; a silent service sends nothing.
//
// Settings, the "attribution" section of content/platform.json:
//   "attribution": { "conversion": "succeed", "delaySeconds": 1.0,
//                    "conversionData": { "af_status": "Organic", ... },
//                    "failureText": "...", "attributionId": "..." }
#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/simulation/answer_mode.h"
#include "platform/simulation/call_log.h"

namespace platform::attribution {

struct AttributionSettings {
    simulation::AnswerMode conversion = simulation::AnswerMode::Succeed;
    double delaySeconds = 1.0;
    nlohmann::json conversionData = {{"af_status", "Organic"}, {"is_first_launch", true}};
    std::string failureText = "network error";
    std::string attributionId = "1700000000000-0000000000000000000";

    static AttributionSettings FromJson(const nlohmann::json& section);
};

class AttributionSdk {
public:
    static void InitSDK(const std::string& devKey, const std::string& appId,
                        const std::string& receiverObject);
    static void SetCustomerUserId(const std::string& id);
    static void StartSDK();
    static std::string GetAttributionId();
    static void SetAdditionalData(const std::map<std::string, std::string>& data);
    static void AttributeAndOpenStore(const std::string& appId, const std::string& campaign,
                                      const std::map<std::string, std::string>& parameters,
                                      const std::string& receiverObject);
    static void UpdateServerUninstallToken(const std::string& token);

    // The callback text as a map of texts: texts as they are, booleans "True"/"False", numbers in
    // their JSON text, nested values as JSON; null members are left out. "null" gives nothing;
    // text that is not a JSON object throws std::invalid_argument.
    static std::optional<std::map<std::string, std::string>> CallbackStringToDictionary(
        std::string_view text);

    // The simulation.
    static void Install(const AttributionSettings& settings);
    static void Configure(const std::function<void(AttributionSettings&)>& change);
    static simulation::CallLog& Calls();
    // Forgets the receiver and whether it started; for tests.
};

}  // namespace platform::attribution
