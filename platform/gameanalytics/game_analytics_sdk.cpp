/*
 * Validates typed game events and keeps those the service would accept. Each event method records
 * its call, works out a refusal text that is empty when the event is valid, and passes both event
 * and refusal to Send. Send alone decides the outcome: it drops events before Initialize, warns
 * about refused ones, and stores and optionally journals the others. The mutex guards the
 * settings, the started flag and the accepted list, and is released before logging or journaling.
 */
#include "platform/gameanalytics/game_analytics_sdk.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/core/debug.h"
#include "engine/core/runtime.h"
#include "engine/core/runtime_state.h"
#include "platform/analytics/analytics_journal.h"
#include "platform/simulation/plugin_settings.h"

namespace platform::gameanalytics {

namespace {

struct State {
    std::mutex mutex;
    GameAnalyticsSettings settings;
    bool initialized = false;
    std::vector<nlohmann::json> accepted;
    simulation::CallLog calls;
};

State& S() {
    return engine::RuntimeState<State>();
}

// Compares exactly, including case, so "gems" does not match a declared "Gems".
bool Contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool NameOk(const std::string& name) {
    // size() counts bytes, not characters: a name of 40 letters that take two bytes each in UTF-8
    // has 80 bytes and is refused.
    return !name.empty() && name.size() <= GameAnalyticsSdk::kMaxNameLength;
}

bool DesignIdOk(const std::string& id) {
    if (id.empty()) return false;
    int parts = 0;
    size_t start = 0;
    // Takes one part per pass. For "a:bc" the first colon is at 1, giving "a" and a new start of
    // 2; no colon follows, so "bc" is the last part and the id passes. A sixth part brings the
    // count to 6 and fails.
    while (true) {
        const size_t end = id.find(':', start);
        const std::string part = id.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!NameOk(part) || ++parts > 5) return false;
        if (end == std::string::npos) return true;
        // After a trailing colon, start equals the length of the id; substr accepts that position
        // and gives an empty part, which the name check refuses.
        start = end + 1;
    }
}

// Hands one event to the service: refused (logged) before the start or when `refusal` is set,
// otherwise kept and journaled.
void Send(nlohmann::json event, const std::string& refusal) {
    State& s = S();
    bool started = false;
    bool journal = false;
    {
        std::lock_guard lock(s.mutex);
        started = s.initialized;
        // The started flag is checked and the event stored under one lock. The copy is made before
        // "source" and "realtime" are added below, so Accepted() returns events without either,
        // and storing does not depend on the journal setting.
        if (started && refusal.empty()) s.accepted.push_back(event);
        journal = s.settings.journal;
    }
    // Callers must supply "type" as a text, since get would throw for another kind.
    const std::string type = event["type"].get<std::string>();
    // Checked before the refusal, so an invalid event sent too early gives only the warning about
    // the start. Dropped events are not kept for later.
    if (!started) {
        engine::Debug::LogWarning("Game analytics: a " + type +
                                  " event was dropped; the SDK has not been started");
        return;
    }
    if (!refusal.empty()) {
        engine::Debug::LogWarning("Game analytics: a " + type + " event was refused: " + refusal);
        return;
    }
    if (!journal) return;
    event["source"] = GameAnalyticsSdk::kSource;
    if (engine::Runtime* r = engine::Runtime::Current())
        event["realtime"] = r->GetTime().realtimeSinceStartup;
    analytics::AnalyticsJournal::Append(event);
}

void ReadList(const simulation::SettingsReader& reader, std::string_view key,
              std::vector<std::string>& value) {
    const nlohmann::json* v = reader.Find(key);
    // An absent key leaves the caller's list, and so the default, as it was.
    if (!v) return;
    // Items are gathered in a local list and moved over only when all have passed, so one bad item
    // keeps the whole previous list. An empty array does pass, and resource events are then
    // refused because no name is declared.
    std::vector<std::string> list;
    if (v->is_array()) {
        for (const auto& item : *v) {
            if (!item.is_string() || !NameOk(item.get<std::string>())) {
                reader.Error(key, "must hold texts of 1 to 64 bytes");
                return;
            }
            list.push_back(item.get<std::string>());
        }
        value = std::move(list);
    } else {
        reader.Error(key, "must be a list of texts");
    }
}

}  // namespace

// The views point to string literals, so they stay valid after the return. With no default label,
// compilers can warn when a new enumerator lacks a case; a value outside the enumeration ends at
// "Undefined".
std::string_view Name(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start:
            return "Start";
        case ProgressionStatus::Complete:
            return "Complete";
        case ProgressionStatus::Fail:
            return "Fail";
        case ProgressionStatus::Undefined:
            break;
    }
    return "Undefined";
}

std::string_view Name(ResourceFlowType flow) {
    switch (flow) {
        case ResourceFlowType::Source:
            return "Source";
        case ResourceFlowType::Sink:
            return "Sink";
        case ResourceFlowType::Undefined:
            break;
    }
    return "Undefined";
}

std::string_view Name(AdAction action) {
    switch (action) {
        case AdAction::Clicked:
            return "Clicked";
        case AdAction::Show:
            return "Show";
        case AdAction::FailedShow:
            return "FailedShow";
        case AdAction::RewardReceived:
            return "RewardReceived";
        case AdAction::Request:
            return "Request";
        case AdAction::Loaded:
            return "Loaded";
        case AdAction::Undefined:
            break;
    }
    return "Undefined";
}

std::string_view Name(AdType type) {
    switch (type) {
        case AdType::Video:
            return "Video";
        case AdType::RewardedVideo:
            return "RewardedVideo";
        case AdType::Playable:
            return "Playable";
        case AdType::Interstitial:
            return "Interstitial";
        case AdType::OfferWall:
            return "OfferWall";
        case AdType::Banner:
            return "Banner";
        case AdType::Undefined:
            break;
    }
    return "Undefined";
}

GameAnalyticsSettings GameAnalyticsSettings::FromJson(const nlohmann::json& section) {
    GameAnalyticsSettings s;
    simulation::SettingsReader reader(section, "gameAnalytics");
    reader.Read("journal", s.journal);
    ReadList(reader, "resourceCurrencies", s.resourceCurrencies);
    ReadList(reader, "resourceItemTypes", s.resourceItemTypes);
    return s;
}

void GameAnalyticsSdk::Initialize() {
    State& s = S();
    s.calls.Record("Initialize");
    bool journal = false;
    {
        std::lock_guard lock(s.mutex);
        // The flag is tested and set under the same lock, so of several threads starting at once
        // only one goes on to log and journal the start.
        if (s.initialized) return;
        s.initialized = true;
        journal = s.settings.journal;
    }
    engine::Debug::Log("Game analytics: started");
    if (!journal) return;
    nlohmann::json record = {{"type", "start"}, {"source", kSource}};
    if (engine::Runtime* r = engine::Runtime::Current())
        record["realtime"] = r->GetTime().realtimeSinceStartup;
    analytics::AnalyticsJournal::Append(record);
}

bool GameAnalyticsSdk::IsInitialized() {
    std::lock_guard lock(S().mutex);
    return S().initialized;
}

void GameAnalyticsSdk::NewProgressionEvent(ProgressionStatus status, const std::string& progression01) {
    S().calls.Record("NewProgressionEvent", {std::string(Name(status)), progression01});
    std::string refusal;
    // Only the first failing check sets the refusal. The event goes to Send even when refused,
    // because the warning is issued there.
    if (status == ProgressionStatus::Undefined)
        refusal = "the progression status is undefined";
    else if (!NameOk(progression01))
        refusal = "the progression name '" + progression01 + "' must have 1 to 64 bytes";
    Send({{"type", "progression"}, {"status", Name(status)}, {"progression", progression01}}, refusal);
}

void GameAnalyticsSdk::NewResourceEvent(ResourceFlowType flow, const std::string& currency, float amount,
                                        const std::string& itemType, const std::string& itemId) {
    S().calls.Record("NewResourceEvent", {std::string(Name(flow)), currency, amount, itemType, itemId});
    GameAnalyticsSettings settings;
    {
        std::lock_guard lock(S().mutex);
        // A copy lets the checks below run without the lock, which Send takes itself; holding it
        // across that call would lock a non-recursive mutex twice.
        settings = S().settings;
    }
    std::string refusal;
    if (flow == ResourceFlowType::Undefined)
        refusal = "the flow type is undefined";
    else if (!Contains(settings.resourceCurrencies, currency))
        refusal = "the currency '" + currency + "' was not declared";
    else if (!Contains(settings.resourceItemTypes, itemType))
        refusal = "the item type '" + itemType + "' was not declared";
    else if (!std::isfinite(amount) || amount < 0.f)
        refusal = "the amount must be a finite number of at least 0";
    else if (itemId.size() > kMaxNameLength)
        refusal = "the item id '" + itemId + "' is longer than 64 bytes";
    nlohmann::json event = {{"type", "resource"},
                            {"flow", Name(flow)},
                            {"currency", currency},
                            {"itemType", itemType},
                            {"itemId", itemId}};
    // JSON has no NaN or infinity, so such an amount is left out of an event that is already
    // refused. A finite float is widened to double: 0.1f is stored as about 0.100000001.
    if (std::isfinite(amount)) event["amount"] = amount;
    Send(std::move(event), refusal);
}

void GameAnalyticsSdk::NewDesignEvent(const std::string& eventId) {
    S().calls.Record("NewDesignEvent", {eventId});
    Send({{"type", "design"}, {"eventId", eventId}},
         DesignIdOk(eventId) ? std::string() : "the design id '" + eventId + "' is not valid");
}

void GameAnalyticsSdk::NewDesignEvent(const std::string& eventId, float value) {
    S().calls.Record("NewDesignEvent", {eventId, value});
    std::string refusal;
    if (!DesignIdOk(eventId))
        refusal = "the design id '" + eventId + "' is not valid";
    else if (!std::isfinite(value))
        refusal = "the value must be a finite number";
    nlohmann::json event = {{"type", "design"}, {"eventId", eventId}};
    if (std::isfinite(value)) event["value"] = value;
    Send(std::move(event), refusal);
}

void GameAnalyticsSdk::NewAdEvent(AdAction action, AdType type, const std::string& sdkName,
                                  const std::string& placement) {
    S().calls.Record("NewAdEvent", {std::string(Name(action)), std::string(Name(type)), sdkName, placement});
    std::string refusal;
    // Either one being undefined is enough to refuse the event. The placement may be empty, but
    // the SDK name may not.
    if (action == AdAction::Undefined || type == AdType::Undefined)
        refusal = "the ad action and type must be defined";
    else if (!NameOk(sdkName))
        refusal = "the ad SDK name '" + sdkName + "' must have 1 to 64 bytes";
    else if (placement.size() > kMaxNameLength)
        refusal = "the placement '" + placement + "' is longer than 64 bytes";
    Send({{"type", "ad"},
          {"action", Name(action)},
          {"adType", Name(type)},
          {"sdk", sdkName},
          {"placement", placement}},
         refusal);
}

void GameAnalyticsSdk::Install(const GameAnalyticsSettings& settings) {
    std::lock_guard lock(S().mutex);
    // Affects later events only: the started flag, the accepted events and the recorded calls are
    // kept.
    S().settings = settings;
}

void GameAnalyticsSdk::Configure(const std::function<void(GameAnalyticsSettings&)>& change) {
    std::lock_guard lock(S().mutex);
    // The change runs under the mutex, so it must not send events or call IsInitialized or
    // Accepted, which lock it too.
    change(S().settings);
}

simulation::CallLog& GameAnalyticsSdk::Calls() {
    return S().calls;
}

std::vector<nlohmann::json> GameAnalyticsSdk::Accepted() {
    std::lock_guard lock(S().mutex);
    // Returns a copy made under the lock, so the caller can walk through it while other threads go
    // on sending events.
    return S().accepted;
}

}  // namespace platform::gameanalytics
