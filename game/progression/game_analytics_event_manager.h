#pragma once
// The game's analytics vocabulary: game moments turned into named events for the analytics
// bridge. Level numbers go out as text of at least five digits ("00007").
//
// Here are the level events the level flow sends. The typed progression events of the
// game-analytics service's SDK go out from here as well once that SDK is part of the build.
#include <string>

class GameAnalyticsEventManager {
public:
    // "FirstLaunch" with "Launch" = "true".
    static void FirstGameLaunch();
    // "StartLevel" with "Level": an island of the frontier is started for the first time.
    static void StartLevelGlobal(int level);
    // "CompleteLevel" with "Level": the frontier island is won.
    static void WinLevelGlobal(int level);
    // "StartLevel_Global" with "Level": every island start, by the level-played counter.
    static void StartLevel(int level);
    // "CompleteLevel_Global" with "Level": every win, by the level-played counter.
    static void WinLevel(int level);

    // "00007" for 7; more digits stay.
    static std::string LevelText(int level);
};
