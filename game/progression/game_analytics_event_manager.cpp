#include "game/progression/game_analytics_event_manager.h"

#include <cstdio>
#include <string>

#include "sdk/firebase_binding.h"

namespace {

void SendLevel(const char* name, int level) {
    FirebaseBinding::LogEvent(name, {{"Level", GameAnalyticsEventManager::LevelText(level)}});
}

}  // namespace

std::string GameAnalyticsEventManager::LevelText(int level) {
    char text[16];
    std::snprintf(text, sizeof text, "%05d", level);
    return text;
}

void GameAnalyticsEventManager::FirstGameLaunch() {
    FirebaseBinding::LogEvent("FirstLaunch", {{"Launch", std::string("true")}});
}

void GameAnalyticsEventManager::StartLevelGlobal(int level) {
    SendLevel("StartLevel", level);
}

void GameAnalyticsEventManager::WinLevelGlobal(int level) {
    SendLevel("CompleteLevel", level);
}

void GameAnalyticsEventManager::StartLevel(int level) {
    SendLevel("StartLevel_Global", level);
}

void GameAnalyticsEventManager::WinLevel(int level) {
    SendLevel("CompleteLevel_Global", level);
}
