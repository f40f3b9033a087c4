#pragma once
// The simulated game-analytics service's engine SDK: a start call and typed progression,
// resource, design and ad events. The SDK answers nothing; events are queued and sent by the
// service on its own, so a call only hands the event over.
//
// As the service does, it drops (with a logged warning) every event sent before its start and
// every event its validation refuses: an undefined status, flow, action or type; an empty
// progression name or ad SDK name; a design id of more than five ':'-separated parts or with an
// empty part; any name, id part, placement or item id over 64 bytes; a currency or item type the
// service was not set up with; an amount or value that is not finite, or a negative amount. Accepted events
// are appended to the analytics journal with the source "gameanalytics" when the journal is on. Every call is
// recorded, accepted or not.
//
// Safe from any thread. Settings, the "gameAnalytics" section of content/platform.json:
//   "gameAnalytics": { "journal": true, "resourceCurrencies": ["Gems", "Cash"],
//                      "resourceItemTypes": ["Default"] }
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/simulation/call_log.h"

namespace platform::gameanalytics {

enum class ProgressionStatus { Undefined = 0, Start = 1, Complete = 2, Fail = 3 };
enum class ResourceFlowType { Undefined = 0, Source = 1, Sink = 2 };
enum class AdAction {
    Undefined = 0,
    Clicked = 1,
    Show = 2,
    FailedShow = 3,
    RewardReceived = 4,
    Request = 5,
    Loaded = 6
};
enum class AdType {
    Undefined = 0,
    Video = 1,
    RewardedVideo = 2,
    Playable = 3,
    Interstitial = 4,
    OfferWall = 5,
    Banner = 6
};

// The member names ("Start", "Source", "RewardReceived", "RewardedVideo"), as journaled and recorded.
std::string_view Name(ProgressionStatus status);
std::string_view Name(ResourceFlowType flow);
std::string_view Name(AdAction action);
std::string_view Name(AdType type);

struct GameAnalyticsSettings {
    bool journal = true;
    // What the service was set up with; resource events naming anything else are refused.
    std::vector<std::string> resourceCurrencies{"Gems", "Cash"};
    std::vector<std::string> resourceItemTypes{"Default"};

    // An absent section gives the defaults; wrong kinds are logged and keep them.
    static GameAnalyticsSettings FromJson(const nlohmann::json& section);
};

class GameAnalyticsSdk {
public:
    static constexpr const char* kSource = "gameanalytics";
    // Longest name, id part, placement or item id the service takes.
    static constexpr std::size_t kMaxNameLength = 64;

    // Starts the service once; later calls are recorded and ignored.
    static void Initialize();
    static bool IsInitialized();

    static void NewProgressionEvent(ProgressionStatus status, const std::string& progression01);
    static void NewResourceEvent(ResourceFlowType flow, const std::string& currency, float amount,
                                 const std::string& itemType, const std::string& itemId);
    static void NewDesignEvent(const std::string& eventId);
    static void NewDesignEvent(const std::string& eventId, float value);
    static void NewAdEvent(AdAction action, AdType type, const std::string& sdkName,
                           const std::string& placement);

    // The simulation. Calls are recorded as "Initialize" (), "NewProgressionEvent" (status name,
    // progression), "NewResourceEvent" (flow name, currency, amount, item type, item id),
    // "NewDesignEvent" (id [, value]) and "NewAdEvent" (action name, type name, SDK name, placement).
    static void Install(const GameAnalyticsSettings& settings);
    static void Configure(const std::function<void(GameAnalyticsSettings&)>& change);
    static simulation::CallLog& Calls();
    // The events the service accepted, in order, as they were journaled (without "realtime").
    static std::vector<nlohmann::json> Accepted();
    // Default settings, not started, no calls.
};

}  // namespace platform::gameanalytics
