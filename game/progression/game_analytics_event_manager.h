#pragma once
// The game's analytics vocabulary: game moments turned into named events. Each operation sends
// to one or both sinks: the publisher's analytics bridge (an event name with text parameters)
// and the game-analytics service's SDK (typed progression, resource, design and ad events). Other
// game code sends nothing to either sink, apart from the review prompt's error event.
//
// Level numbers go out as text of at least five digits ("00007"); design values as their
// shortest decimal text ("2", "0.5"). Every ad event names the SDK "TQSDK".
#include <cstddef>
#include <string>

class GameAnalyticsEventManager {
public:
    static constexpr const char* kAdSdkName = "TQSDK";
    static constexpr const char* kBannerPlacement = "General";
    static constexpr const char* kResourceItemType = "Default";
    // The service takes item ids of at most this many characters.
    static constexpr std::size_t kMaxItemIdLength = 16;

    // "FirstLaunch" with "Launch" = "true".
    static void FirstGameLaunch();
    // "StartLevel" with "Level", and a progression start named by the level text: an island of
    // the frontier is started for the first time.
    static void StartLevelGlobal(int level);
    // "CompleteLevel" with "Level", and a progression complete: the frontier island is won.
    static void WinLevelGlobal(int level);
    // "StartLevel_Global" with "Level": every island start, by the level-played counter.
    static void StartLevel(int level);
    // "CompleteLevel_Global" with "Level": every win, by the level-played counter.
    static void WinLevel(int level);

    // A cash or gem gain (value above 0: a source) or payment (a sink of the magnitude; 0 is a
    // sink too). An item id of more than 16 characters is shortened to its first 15 and its last,
    // with a warning.
    static void ResourceEvent(bool isGem, float value, const std::string& itemID);
    // The bridge event `name` with "Value" = the score's text, and a design event with the value.
    static void DesignEvent(const std::string& name, float score);
    // The bridge event `name` without parameters, and a design event without a value.
    static void DesignEvent(const std::string& name);

    static void BannerADShownEvent();
    static void InterstitialADShownEvent(const std::string& placement);
    static void InterstitialADClickedEvent(const std::string& placement);
    static void RewardedADShownEvent(const std::string& placement);
    static void RewardedADCompletedEvent(const std::string& placement);

    // "00007" for 7, "-00007" for -7; more digits stay.
    static std::string LevelText(int level);
};
