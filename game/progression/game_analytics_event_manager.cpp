/*
 * Maps each game moment to fixed event names and parameters and sends them on at once, keeping no
 * state between calls. Island starts and wins share one sender and most ad events another, while
 * resource events go to the SDK alone. Levels, design values and item ids are first brought into
 * the form the receiving side expects.
 */
#include "game/progression/game_analytics_event_manager.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/core/debug.h"
#include "platform/gameanalytics/game_analytics_sdk.h"
#include "sdk/firebase_binding.h"

namespace {

namespace ga = platform::gameanalytics;

// Reaches the bridge only; the two frontier methods add their progression event themselves.
void SendLevel(const char* name, int level) {
    FirebaseBinding::LogEvent(name, {{"Level", GameAnalyticsEventManager::LevelText(level)}});
}

void SendAd(const char* name, ga::AdAction action, ga::AdType type, const std::string& placement) {
    FirebaseBinding::LogEvent(name, {{"Placement", placement}});
    ga::GameAnalyticsSdk::NewAdEvent(action, type, GameAnalyticsEventManager::kAdSdkName, placement);
}

// The bound of 1e15 keeps the cast within `long long`; fractions, larger values and non-finite
// ones take the shortest float form, so 0.5 gives "0.5".
std::string DesignValueText(float value) {
    char text[64];
    std::to_chars_result result{};
    // Whole numbers read as whole numbers ("10000000", not "1e+07"), as the analytics side expects.
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 1e15f)
        result = std::to_chars(text, text + sizeof text, static_cast<long long>(value));
    else
        result = std::to_chars(text, text + sizeof text, value);
    // `to_chars` writes no terminating zero, so the end pointer sets the string's length.
    return std::string(text, result.ptr);
}

// Where each character of UTF-8 text starts, so shortening never splits one.
std::vector<size_t> CharacterStarts(const std::string& text) {
    std::vector<size_t> starts;
    // UTF-8 continuation bytes have 10 as their top two bits and are skipped: a two-byte letter
    // adds one start, at its first byte.
    for (size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    return starts;
}

}  // namespace

std::string GameAnalyticsEventManager::LevelText(int level) {
    // Widened before taking the magnitude, because the lowest int has no positive counterpart in
    // an int.
    const long long magnitude = std::llabs(static_cast<long long>(level));
    std::string digits = std::to_string(magnitude);
    if (digits.size() < 5) digits.insert(0, 5 - digits.size(), '0');
    // The sign goes on after the padding, so the zeros stand between it and the digits.
    return level < 0 ? "-" + digits : digits;
}

void GameAnalyticsEventManager::FirstGameLaunch() {
    FirebaseBinding::LogEvent("FirstLaunch", {{"Launch", std::string("true")}});
}

void GameAnalyticsEventManager::StartLevelGlobal(int level) {
    SendLevel("StartLevel", level);
    ga::GameAnalyticsSdk::NewProgressionEvent(ga::ProgressionStatus::Start, LevelText(level));
}

void GameAnalyticsEventManager::WinLevelGlobal(int level) {
    SendLevel("CompleteLevel", level);
    ga::GameAnalyticsSdk::NewProgressionEvent(ga::ProgressionStatus::Complete, LevelText(level));
}

void GameAnalyticsEventManager::StartLevel(int level) {
    SendLevel("StartLevel_Global", level);
}

void GameAnalyticsEventManager::WinLevel(int level) {
    SendLevel("CompleteLevel_Global", level);
}

void GameAnalyticsEventManager::ResourceEvent(bool isGem, float value, const std::string& itemID) {
    std::string id = itemID;
    const std::vector<size_t> starts = CharacterStarts(id);
    // Counts characters, not bytes, so an accented id within the limit is left alone.
    if (starts.size() > kMaxItemIdLength) {
        engine::Debug::LogWarning(
            "Resource event itemID string is too long. Truncating, please consider changing: " + itemID);
        // `starts[15]` is the offset of the sixteenth character, so the first part holds 15 and
        // the last one makes 16: "GrassUpgradeLevel12" becomes "GrassUpgradeLev2". Keeping the
        // last character helps numbered ids stay apart.
        id = itemID.substr(0, starts[kMaxItemIdLength - 1]) + itemID.substr(starts.back());
    }
    // The direction travels in the flow type, so the amount goes out without its sign.
    ga::GameAnalyticsSdk::NewResourceEvent(
        value > 0.f ? ga::ResourceFlowType::Source : ga::ResourceFlowType::Sink, isGem ? "Gems" : "Cash",
        std::fabs(value), kResourceItemType, id);
}

void GameAnalyticsEventManager::DesignEvent(const std::string& name, float score) {
    FirebaseBinding::LogEvent(name, {{"Value", DesignValueText(score)}});
    ga::GameAnalyticsSdk::NewDesignEvent(name, score);
}

void GameAnalyticsEventManager::DesignEvent(const std::string& name) {
    FirebaseBinding::LogEvent(name);
    ga::GameAnalyticsSdk::NewDesignEvent(name);
}

void GameAnalyticsEventManager::BannerADShownEvent() {
    // `SendAd` would attach a placement to the bridge event; here the fixed placement goes to the
    // SDK alone.
    FirebaseBinding::LogEvent("BannerADShown");
    ga::GameAnalyticsSdk::NewAdEvent(ga::AdAction::Show, ga::AdType::Banner, kAdSdkName, kBannerPlacement);
}

void GameAnalyticsEventManager::InterstitialADShownEvent(const std::string& placement) {
    SendAd("InterstitialADShown", ga::AdAction::Show, ga::AdType::Interstitial, placement);
}

void GameAnalyticsEventManager::InterstitialADClickedEvent(const std::string& placement) {
    SendAd("InterstitialADClicked", ga::AdAction::Clicked, ga::AdType::Interstitial, placement);
}

void GameAnalyticsEventManager::RewardedADShownEvent(const std::string& placement) {
    SendAd("RewardedADShown", ga::AdAction::Show, ga::AdType::RewardedVideo, placement);
}

void GameAnalyticsEventManager::RewardedADCompletedEvent(const std::string& placement) {
    SendAd("RewardedADCompleted", ga::AdAction::RewardReceived, ga::AdType::RewardedVideo, placement);
}
