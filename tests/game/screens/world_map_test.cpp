// The world map as the game builds it: the statuses of its islands, the first full scroll, the
// line drawn to a newly reached island and its bounce, the exit button shown last, selecting and
// going, closing, and frontiers at and past the map's last island.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/prefs/player_prefs.h"
#include "engine/ui/image.h"
#include "game/screens/game_map_element.h"
#include "game/screens/game_map_ui_controller.h"
#include "game/screens/in_game_canvas.h"
#include "game/screens/world_map_template.h"
#include "game/world/game_manager.h"
#include "tests/game/progression/progression_test_support.h"

namespace progression::testing {
namespace {

using MapStatus = GameMapElement::MapStatus;
using Prefs = engine::PlayerPrefs;

constexpr float kFrame = 0.05f;

class WorldMapTest : public ProgressionTest {
protected:
    WorldMapTest() { GameMapUIController::DeletePlayerPrefs(); }
    ~WorldMapTest() override { GameMapUIController::DeletePlayerPrefs(); }

    // `islands` islands; the frontier G, the island in play C and the stars of C as given.
    void Make(int islands, int g, int c, int starsOfCurrent = 1) {
        game = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
        for (int i = 0; i < islands; ++i) game->allLevels.push_back({});
        GameManager::SetGlobalLevel(g);
        GameManager::SetLevelOnCurrent(c);
        Prefs::SetInt("LevelStar_" + std::to_string(c), starsOfCurrent);
        screenObject = engine::GameObject::Create("InGameCanvas");
        map = game::BuildWorldMap(*screenObject, islands);
        Frames(1, kFrame);
    }

    void Open() {
        map->SetActive(true);
        Frames(1, kFrame);
    }
    void Seconds(double seconds) {
        const double until = Now() + seconds;
        while (Now() < until - 1e-6) Frames(1, kFrame);
    }

    GameMapElement& Island(int i) { return *map->gameMapElements[static_cast<size_t>(i)]; }
    bool Exit() const { return map->exitButton->ActiveSelf(); }
    bool Glows(int i) { return Island(i).radial->ActiveSelf(); }
    float Scroll() const { return map->scrollRect->VerticalNormalizedPosition(); }
    // The line's dots: how many are shown, and how many of those are drawn green.
    std::pair<int, int> Dots(int i) {
        int shown = 0, green = 0;
        for (engine::ui::Image* dot : Island(i).mapLine->GetComponentsInChildren<engine::ui::Image>(true)) {
            if (!dot->gameObject().ActiveSelf()) continue;
            ++shown;
            if (dot->GetColor() == engine::Color(0.f, 1.f, 0.05f, 1.f)) ++green;
        }
        return {shown, green};
    }
    bool Faint(int i) {
        for (engine::ui::Image* dot : Island(i).mapLine->GetComponentsInChildren<engine::ui::Image>(true))
            if (!dot->gameObject().ActiveSelf() || dot->GetColor() != engine::Color(0.f, 0.f, 0.f, 0.4f))
                return false;
        return true;
    }

    GameManager* game = nullptr;
    engine::GameObject* screenObject = nullptr;
    GameMapUIController* map = nullptr;
};

TEST_F(WorldMapTest, TheFirstOpeningScrollsFourSecondsThenDrawsTheNewLineDotByDotAndBouncesTheIsland) {
    Make(6, 1, 0);  // island 0 won, LastShownMapLevel absent
    Open();
    EXPECT_TRUE(GameMapUIController::IsMapActive());
    EXPECT_FALSE(Exit());
    EXPECT_EQ(Island(0).CurrentStatus(), MapStatus::Current);
    EXPECT_EQ(Island(1).CurrentStatus(), MapStatus::Locked);  // until its line is drawn
    EXPECT_EQ(Island(2).CurrentStatus(), MapStatus::Locked);
    EXPECT_EQ(Dots(0).first, 0);

    // In-out quadratic from the top: a quarter of the way in it has moved an eighth.
    Seconds(1.0);
    EXPECT_NEAR(Scroll(), 0.875f, 0.03f);
    Seconds(1.0);
    EXPECT_NEAR(Scroll(), 0.5f, 0.03f);
    Seconds(1.9);
    EXPECT_GT(Scroll(), 0.f);
    EXPECT_FALSE(GameMapUIController::HasAnimated());
    Seconds(0.1);
    EXPECT_FLOAT_EQ(Scroll(), 0.f);
    EXPECT_TRUE(GameMapUIController::HasAnimated());

    // Every dot faint, then one turns green every 250 ms from 200 ms on (looked at half-way
    // between two turns; the scroll ended up to a frame ago).
    EXPECT_TRUE(Faint(0));
    Seconds(0.1);
    EXPECT_EQ(Dots(0), std::make_pair(4, 0));
    for (int dot = 1; dot <= 4; ++dot) {
        Seconds(dot == 1 ? 0.2 : 0.25);
        EXPECT_EQ(Dots(0), std::make_pair(4, dot)) << "dot " << dot;
    }
    EXPECT_FALSE(Exit());

    // After the last dot's wait the island bounces for 2 s; then it is unlocked and glowing.
    Seconds(0.3);
    EXPECT_NE(Island(1).transform().LocalScale(), engine::Vector3(1.f));
    EXPECT_FALSE(Exit());
    Seconds(2.0);
    EXPECT_EQ(Island(1).transform().LocalScale(), engine::Vector3(1.f));
    EXPECT_TRUE(Exit());
    EXPECT_EQ(Island(1).CurrentStatus(), MapStatus::Unlocked);
    EXPECT_TRUE(Glows(1));
    EXPECT_EQ(GameMapUIController::LastShownMapLevel(), 1);
    EXPECT_EQ(Prefs::GetInt("LastShownMapLevel"), 1);
}

TEST_F(WorldMapTest, ReopeningWithoutProgressSetsEveryStatusAtOnce) {
    Prefs::SetInt("HasAnimatedMap", 1);
    Prefs::SetInt("LastShownMapLevel", 2);
    Make(6, 2, 1);
    Open();
    EXPECT_TRUE(Exit());
    EXPECT_EQ(Island(0).CurrentStatus(), MapStatus::Unlocked);
    EXPECT_EQ(Island(1).CurrentStatus(), MapStatus::Current);
    EXPECT_EQ(Island(2).CurrentStatus(), MapStatus::Unlocked);
    EXPECT_TRUE(Glows(2));
    EXPECT_EQ(Island(3).CurrentStatus(), MapStatus::Locked);
    EXPECT_EQ(Dots(0), std::make_pair(4, 4));
    EXPECT_EQ(Dots(1), std::make_pair(4, 4));
    EXPECT_EQ(Dots(2).first, 0);
}

// Frontiers at and past the end of a six-island map, and an island in play past the list: the map
// opens, reads nothing outside it, and animates only up to the last island.
TEST_F(WorldMapTest, FrontiersAtAndPastTheLastIslandNeverReadPastTheMap) {
    const struct {
        const char* what;
        int g, c;
        bool animates;  // the line to G is drawn dot by dot
    } cases[] = {
        {"nothing won", 0, 0, false},
        {"the last island reached", 5, 4, true},
        {"the last island won", 6, 5, false},
        {"a converted save of 16", 16, 5, false},
        {"the island in play past the list", 16, 11, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RestartRuntime();
        Prefs::DeleteAll();
        GameManager::ForgetCachedCounters();
        GameMapUIController::DeletePlayerPrefs();
        Prefs::SetInt("HasAnimatedMap", 1);
        Make(6, c.g, c.c, c.g > 0 ? 1 : 0);
        Open();
        if (c.animates) {
            EXPECT_FALSE(Exit());
            EXPECT_TRUE(Faint(c.g - 1));
            EXPECT_EQ(Island(c.g).CurrentStatus(), MapStatus::Unlocked);  // the last is never locked again
            Seconds(1.25);
            EXPECT_EQ(Dots(c.g - 1), std::make_pair(4, 4));
            EXPECT_FALSE(Exit());  // bouncing
            Seconds(2.1);
        }
        EXPECT_TRUE(Exit());
        const int current = std::min(c.c, 5);
        EXPECT_EQ(Island(current).CurrentStatus(), MapStatus::Current);
        for (int i = 0; i < 6; ++i) {
            if (i == current) continue;
            EXPECT_EQ(Island(i).CurrentStatus(), i <= c.g ? MapStatus::Unlocked : MapStatus::Locked) << i;
        }
        EXPECT_EQ(GameMapUIController::LastShownMapLevel(), c.g);
    }
}

TEST_F(WorldMapTest, ALockedIslandCannotBeSelectedAndASecondPressOnTheSelectedOneGoes) {
    Prefs::SetInt("HasAnimatedMap", 1);
    Prefs::SetInt("LastShownMapLevel", 3);
    Make(6, 3, 1);
    Open();
    Island(4).OnSelected();  // locked
    EXPECT_FALSE(Island(4).IsSelected());
    Island(2).OnSelected();
    EXPECT_TRUE(Island(2).IsSelected());
    EXPECT_TRUE(Island(2).allButtons[0]->ActiveSelf());
    Island(0).OnSelected();  // selecting another deselects the first
    EXPECT_TRUE(Island(0).IsSelected());
    EXPECT_FALSE(Island(2).IsSelected());
    EXPECT_FALSE(Island(2).allButtons[0]->ActiveSelf());
    Island(1).OnSelected();  // the island in play is not offered
    EXPECT_FALSE(Island(1).IsSelected());
    EXPECT_EQ(GameManager::LevelOnCurrent(), 1);

    Island(0).OnSelected();
    EXPECT_EQ(GameManager::LevelOnCurrent(), 0);
    EXPECT_TRUE(game->IsRunningLevelTransition);
    EXPECT_FALSE(GameMapUIController::IsMapActive());
    Seconds(0.3);  // the closing animation hides the map and deselects its islands
    EXPECT_FALSE(map->gameObject().ActiveSelf());
    EXPECT_FALSE(Island(0).IsSelected());
}

TEST_F(WorldMapTest, TheInGameScreenOpensTheMapForTheLeaveZoneAndDropsTheLeaveArrow) {
    Prefs::SetInt("HasAnimatedMap", 1);
    Make(4, 1, 1);
    auto* screen = screenObject->AddComponent<InGameCanvas>();
    screen->gameMapUIController = map;
    screen->AddArrowTargetToQueue(InGameCanvas::ArrowTarget::Leave);
    screen->SetLeaveIslandStatus(true);
    EXPECT_TRUE(screen->CurrentArrowTargets().empty());
    EXPECT_TRUE(map->gameObject().ActiveSelf());
    EXPECT_TRUE(GameMapUIController::IsMapActive());
    Frames(2, kFrame);
    screen->SetLeaveIslandStatus(false);
    EXPECT_FALSE(GameMapUIController::IsMapActive());
    Seconds(0.3);
    EXPECT_FALSE(map->gameObject().ActiveSelf());
}

TEST_F(WorldMapTest, TheTesterResetForgetsTheLastShownLevel) {
    Prefs::SetInt("LastShownMapLevel", 4);
    EXPECT_EQ(GameMapUIController::LastShownMapLevel(), 4);
    GameMapUIController::DeletePlayerPrefs();
    EXPECT_FALSE(Prefs::HasKey("LastShownMapLevel"));
    EXPECT_EQ(GameMapUIController::LastShownMapLevel(), -1);
}

}  // namespace
}  // namespace progression::testing
