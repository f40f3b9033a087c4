/*
 * Stands in for the attribution service by recording the SDK's calls and sending one conversion
 * message per launch. InitSDK stores the receiver's name, and StartSDK turns the current settings
 * into a scheduled engine message to that object. Settings and InitSDK must therefore be in place
 * before StartSDK, since its first call fixes the outcome. The other SDK calls are recorded
 * without affecting that message.
 */
#include "platform/attribution/attribution_sdk.h"

#include <mutex>
#include <stdexcept>

#include "engine/core/json_reader.h"
#include "engine/core/runtime.h"
#include "engine/core/runtime_state.h"
#include "platform/simulation/plugin_settings.h"
#include "platform/simulation/scheduled_answer.h"

namespace platform::attribution {

namespace {

using simulation::AnswerMode;

struct State {
    std::mutex mutex;
    AttributionSettings settings;
    std::string receiver;
    // Goes from false to true in StartSDK and is not set back by Install or Configure.
    bool started = false;
    simulation::CallLog calls;
};

State& S() {
    return engine::RuntimeState<State>();
}

// Packs a map into one text argument for the call log. For example, a map from "a" to "1" is
// recorded as {"a":"1"}.
java::JavaValue Text(const std::map<std::string, std::string>& map) {
    nlohmann::json object(map);
    return object.dump();
}

}  // namespace

AttributionSettings AttributionSettings::FromJson(const nlohmann::json& section) {
    AttributionSettings s;
    simulation::SettingsReader reader(section, "attribution");
    reader.Read("conversion", s.conversion);
    reader.ReadSeconds("delaySeconds", s.delaySeconds);
    if (const auto* data = reader.Find("conversionData")) {
        // The configured object replaces the default as a whole and is not merged: a section with
        // only "af_status" sends no "is_first_launch".
        if (data->is_object())
            s.conversionData = *data;
        else
            reader.Error("conversionData", "must be an object");
    }
    reader.Read("failureText", s.failureText);
    reader.Read("attributionId", s.attributionId);
    return s;
}

void AttributionSdk::InitSDK(const std::string& devKey, const std::string& appId,
                             const std::string& receiverObject) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.calls.Record("initSDK", {devKey, appId, receiverObject});
    // A repeated call replaces the receiver, but a message already scheduled keeps the name it was
    // given.
    s.receiver = receiverObject;
}

void AttributionSdk::SetCustomerUserId(const std::string& id) {
    S().calls.Record("setCustomerUserId", {id});
}

void AttributionSdk::StartSDK() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.calls.Record("startSDK");
    if (s.started) return;  // the service delivers its conversion data once per launch
    // Set before the receiver and mode are checked, so a start without a receiver, or in silent
    // mode, also uses up the launch; a second StartSDK after a late InitSDK sends nothing.
    s.started = true;
    if (s.receiver.empty() || s.settings.conversion == AnswerMode::Silent) return;
    const bool success = s.settings.conversion == AnswerMode::Succeed;
    std::string method = success ? "onConversionDataSuccess" : "onConversionDataFail";
    // The payload is turned into text now and moved into the callback, so the callback needs
    // neither the state nor its mutex when the delay ends.
    std::string argument = success ? s.settings.conversionData.dump() : s.settings.failureText;
    simulation::ScheduleAnswer(s.settings.delaySeconds, [receiver = s.receiver, method = std::move(method),
                                                         argument = std::move(argument)] {
        engine::SendMessage(receiver, method, argument);
    });
}

std::string AttributionSdk::GetAttributionId() {
    State& s = S();
    // The id is copied out under the lock. It comes straight from the settings, so it is available
    // before StartSDK.
    std::lock_guard lock(s.mutex);
    s.calls.Record("getAttributionId");
    return s.settings.attributionId;
}

void AttributionSdk::SetAdditionalData(const std::map<std::string, std::string>& data) {
    S().calls.Record("setAdditionalData", {Text(data)});
}

void AttributionSdk::AttributeAndOpenStore(const std::string& appId, const std::string& campaign,
                                           const std::map<std::string, std::string>& parameters,
                                           const std::string& receiverObject) {
    S().calls.Record("attributeAndOpenStore", {appId, campaign, Text(parameters), receiverObject});
}

void AttributionSdk::UpdateServerUninstallToken(const std::string& token) {
    S().calls.Record("updateServerUninstallToken", {token});
}

std::optional<std::map<std::string, std::string>> AttributionSdk::CallbackStringToDictionary(
    std::string_view text) {
    auto json = engine::JsonReader::Parse(text);
    if (json.is_discarded()) throw std::invalid_argument("the callback text is not JSON");
    if (json.is_null()) return std::nullopt;
    if (!json.is_object()) throw std::invalid_argument("the callback text is not a JSON object");
    // An empty JSON object ends as an empty map, which callers can tell from the missing value
    // given for "null".
    std::map<std::string, std::string> out;
    for (auto it = json.begin(); it != json.end(); ++it) {
        const auto& v = it.value();
        if (v.is_null()) continue;
        // Texts need their own branch because dump() would put JSON quotes around them; a number
        // such as 1.5 can go through dump() and becomes "1.5".
        if (v.is_string())
            out[it.key()] = v.get<std::string>();
        else if (v.is_boolean())
            out[it.key()] = v.get<bool>() ? "True" : "False";
        else
            out[it.key()] = v.dump();
    }
    return out;
}

void AttributionSdk::Install(const AttributionSettings& settings) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // Replaces only the settings; the receiver, the started flag and the recorded calls are kept.
    s.settings = settings;
}

void AttributionSdk::Configure(const std::function<void(AttributionSettings&)>& change) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // Runs under the mutex, so the change must not call back into methods that lock it, such as
    // StartSDK or GetAttributionId.
    change(s.settings);
}

simulation::CallLog& AttributionSdk::Calls() {
    return S().calls;
}

}  // namespace platform::attribution
