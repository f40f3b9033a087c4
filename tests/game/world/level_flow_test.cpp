// The level flow: the counters and their legacy conversion, the bonus rule, winning, the progress
// hooks, and spawning islands.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/prefs/player_prefs.h"
#include "game/world/grass_section_controller.h"
#include "game/world/island_catalog.h"
#include "tests/game/world/world_test_support.h"

namespace world_testing {
namespace {

using engine::PlayerPrefs;
using ::testing::ElementsAre;

// Makes no manager of its own, because some tests check the counters without one. The two fixtures
// further down build on it.
class LevelFlowTest : public WorldTest {};

// One old save and the index it becomes. The shift is not a fixed number per world: in world 1,
// level 5 becomes 9 (4 more) but level 8 becomes 11 (3 more).
struct WorldOnCase {
    int worldOn;
    int level;
    int expected;
};

TEST_F(LevelFlowTest, LegacyWorldSavesBecomeTheirIslandIndexAndTheWorldKeyGoes) {
    for (const WorldOnCase& c : {WorldOnCase{1, 5, 9}, WorldOnCase{2, 9, 16}, WorldOnCase{1, 8, 11},
                                 WorldOnCase{2, 3, 12}, WorldOnCase{0, 5, 5}}) {
        SCOPED_TRACE(testing::Message() << "WorldOn " << c.worldOn << ", Level " << c.level);
        // Both the store and the cache have to be emptied. With the cache left in place, the
        // counter read in the previous case would be returned and the new values would not be
        // looked at.
        PlayerPrefs::DeleteAll();
        GameManager::ForgetCachedCounters();
        // A world of 0 is written as no key at all, so the last case is a save without a world and
        // its level 5 stays 5.
        if (c.worldOn) PlayerPrefs::SetInt("WorldOn", c.worldOn);
        PlayerPrefs::SetInt("Level", c.level);
        // This read does the conversion. The next two checks show that the result was written back
        // and the world key removed, which is what stops a second conversion.
        EXPECT_EQ(GameManager::GlobalLevel(), c.expected);
        EXPECT_EQ(PlayerPrefs::GetInt("Level"), c.expected);
        EXPECT_FALSE(PlayerPrefs::HasKey("WorldOn"));
        // Converted once: a second process reads the converted value as it is.
        GameManager::ForgetCachedCounters();
        EXPECT_EQ(GameManager::GlobalLevel(), c.expected);
    }
}

TEST_F(LevelFlowTest, StoredCountersOutsideZeroToAMillionAreClampedWithOneLoggedError) {
    // Pairs a key with the getter that reads it. The getters are lambdas without captures, so they
    // fit a plain function pointer.
    struct Case {
        const char* key;
        int stored;
        int (*read)();
        int expected;
    };
    // Covers both ends of the range. 1'000'001 is the first value above it, and -2147483647 - 1
    // spells the smallest int, whose digits would not fit an int literal before the minus sign is
    // applied.
    const Case cases[] = {
        {"Level", 2147483647, [] { return GameManager::GlobalLevel(); }, 1'000'000},
        {"LevelOnCurrent", 2147483647, [] { return GameManager::LevelOnCurrent(); }, 1'000'000},
        {"LevelOnCurrent", -7, [] { return GameManager::LevelOnCurrent(); }, 0},
        {"LevelPlayedCounter", -2147483647 - 1, [] { return GameManager::LevelPlayedCounter(); }, 0},
        {"LevelStarted", 1'000'001, [] { return GameManager::LevelStarted(); }, 1'000'000},
        {"BonusLevelOn", 2147483647, [] { return GameManager::BonusLevelOn(); }, 1'000'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.stored);
        PlayerPrefs::DeleteAll();
        GameManager::ForgetCachedCounters();
        PlayerPrefs::SetInt(c.key, c.stored);
        // Cleared after the case is set up, so the count below covers the two reads alone.
        log.Clear();
        EXPECT_EQ(c.read(), c.expected);
        // The second read must give the same value without logging again, hence one error for two
        // reads.
        EXPECT_EQ(c.read(), c.expected);
        EXPECT_EQ(log.Count(engine::LogType::Error), 1);
        EXPECT_TRUE(log.Contains(std::string("Stored ") + c.key + " " + std::to_string(c.stored) +
                                 " is outside 0..1000000; reading it as " + std::to_string(c.expected)));
    }
    // The label's level + 1 and the next island's index stay in range.
    EXPECT_LT(GameManager::LevelOnCurrent(), 2147483647);
}

TEST_F(LevelFlowTest, AFreshInstallSeedsTheIslandInPlayAndTheMapFromTheFrontier) {
    EXPECT_EQ(GameManager::GlobalLevel(), 0);
    EXPECT_EQ(GameManager::LevelOnCurrent(), 0);
    // The default of -1 tells a stored 0 from a missing key, so this proves that the seed was
    // written and not merely returned.
    EXPECT_EQ(PlayerPrefs::GetInt("LevelOnCurrent", -1), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("LastShownMapLevel", -1), 0);
    EXPECT_EQ(GameManager::LevelPlayedCounter(), 0);

    PlayerPrefs::DeleteAll();
    GameManager::ForgetCachedCounters();
    PlayerPrefs::SetInt("Level", 4);
    // Reading the island in play is enough to seed both keys from the frontier: nothing else is
    // read before the map's key is checked.
    EXPECT_EQ(GameManager::LevelOnCurrent(), 4);
    EXPECT_EQ(PlayerPrefs::GetInt("LastShownMapLevel", -1), 4);
}

// After the first read a counter lives in the cache, and the setter updates cache and store
// together. A test that writes a key directly must therefore do so before the first read or forget
// the cache afterwards.
TEST_F(LevelFlowTest, CountersAreReadOnceAndWrittenThrough) {
    PlayerPrefs::SetInt("LevelPlayedCounter", 7);
    EXPECT_EQ(GameManager::LevelPlayedCounter(), 7);
    PlayerPrefs::SetInt("LevelPlayedCounter", 9);  // behind the cache's back
    EXPECT_EQ(GameManager::LevelPlayedCounter(), 7);
    GameManager::SetLevelPlayedCounter(8);
    EXPECT_EQ(PlayerPrefs::GetInt("LevelPlayedCounter"), 8);
    // With the cache dropped, the 8 has to come from the store.
    GameManager::ForgetCachedCounters();
    EXPECT_EQ(GameManager::LevelPlayedCounter(), 8);
}

TEST_F(LevelFlowTest, OnlyTheIslandInPlayRaisesLevelChangedAndOnlyWhileTheManagerExists) {
    GameManager::SetLevelOnCurrent(1);  // no manager yet: nothing to raise on
    GameManager& game = MakeGameManager();
    std::vector<int> changes;
    auto sub = game.OnLevelChanged.Subscribe([&](int level) { changes.push_back(level); });
    GameManager::SetLevelOnCurrent(2);
    GameManager::SetGlobalLevel(5);
    GameManager::SetLevelPlayedCounter(3);
    // Holds the 2 alone: the 1 set before the manager existed is not raised later, and the 5 and
    // the 3 belong to other counters.
    EXPECT_THAT(changes, ElementsAre(2));
}

// By default the first bonus is at 3 and the later ones at multiples of 6. The spacing counts from
// 0 and not from the first bonus, so 9 (3 + 6) is a regular turn.
TEST_F(LevelFlowTest, BonusLevelsComeAtTheFirstBonusCounterAndEverySpacingAfter) {
    GameManager& game = MakeGameManager();
    auto bonusAt = [&](int counter) {
        GameManager::SetLevelPlayedCounter(counter);
        return game.IsBonusLevel();
    };
    for (int counter : {3, 6, 12, 18}) EXPECT_TRUE(bonusAt(counter)) << counter;
    for (int counter : {0, 1, 2, 4, 5, 7, 9}) EXPECT_FALSE(bonusAt(counter)) << counter;
    // A spacing of 0 switches the repeats off: 3 still qualifies, while 6 and 12 no longer do.
    game.LevelsBetweenBonusLevels = 0;
    EXPECT_TRUE(bonusAt(3));
    for (int counter : {0, 6, 12}) EXPECT_FALSE(bonusAt(counter)) << counter;
}

// The frontier moves when the island in play equals the global level and the turn is not a bonus.
// The played counter goes up on all three wins.
TEST_F(LevelFlowTest, WinningTheFrontierUnlocksTheNextIslandAndAReplayOnlyCountsAsPlayed) {
    GameManager& game = MakeGameManager();
    StartFrameworkGranted();
    GameManager::SetGlobalLevel(2);
    GameManager::SetLevelOnCurrent(2);
    GameManager::SetLevelPlayedCounter(4);
    game.WinGame();
    EXPECT_EQ(GameManager::GlobalLevel(), 3);
    EXPECT_EQ(GameManager::LevelPlayedCounter(), 5);
    // The events are looked up after a frame has run.
    Step();
    // Both events carry the values from before the win: island 2, not the newly unlocked 3, and
    // played counter 4, not 5.
    EXPECT_EQ(EventParameter("CompleteLevel", "Level"), "00002");
    EXPECT_EQ(EventParameter("CompleteLevel_Global", "Level"), "00004");

    GameManager::SetLevelOnCurrent(0);  // a replay below the frontier
    game.WinGame();
    EXPECT_EQ(GameManager::GlobalLevel(), 3);
    EXPECT_EQ(GameManager::LevelPlayedCounter(), 6);

    GameManager::SetLevelOnCurrent(3);
    // The island in play equals the global level of 3 here, so the bonus turn at counter 6 is the
    // one thing that keeps the frontier in place.
    GameManager::SetLevelPlayedCounter(6);  // a bonus island at the frontier wins nothing global
    game.WinGame();
    EXPECT_EQ(GameManager::GlobalLevel(), 3);
    EXPECT_EQ(GameManager::LevelPlayedCounter(), 7);
    Step();
    // Totals over the three wins: the frontier win alone sends the first event, while all three
    // send the global one.
    EXPECT_EQ(EventCount("CompleteLevel"), 1);
    EXPECT_EQ(EventCount("CompleteLevel_Global"), 3);
}

// Drives the manager's progress handler through the static event and watches the save manager's
// last save time, where 0 means that nothing has been saved yet.
class ProgressHooksTest : public LevelFlowTest {
protected:
    void SetUp() override {
        LevelFlowTest::SetUp();
        game = &MakeGameManager();
        saves = engine::GameObject::Create("Saves")->AddComponent<GameSaveManager>();
        GameSaveManager::IsSavingEnabled = true;
        // At 0 the progress hooks do nothing, as the first-island test shows, so the other test
        // needs a value above it.
        GameManager::UnadjustedGlobalLevelOn = 1;
    }
    void Progress(float p) { GrassSectionController::OnCurrentLevelProgressChanged.Invoke(p); }

    GameManager* game = nullptr;
    GameSaveManager* saves = nullptr;
};

// Each report is compared with the progress remembered from the one before, so a threshold counts
// when it lies between the two. From 0.22 to 0.3 one is crossed; from 0.3 to 0.35 none is.
TEST_F(ProgressHooksTest, ASaveIsAskedForOnlyWhenAThresholdIsCrossedUpwardAfterFiveSeconds) {
    Progress(0.2f);  // before 5 s of game time: no save, but the progress is remembered
    EXPECT_EQ(saves->LastSaveTime(), 0.0);
    EXPECT_FLOAT_EQ(game->LastCheckedProgress(), 0.2f);
    Steps(48);  // 6 s
    Progress(0.22f);
    EXPECT_EQ(saves->LastSaveTime(), 0.0);  // 0.15 was crossed before 5 s
    Progress(0.3f);
    // The save is stamped with the current game time, so equality here means that it happened in
    // this very report.
    EXPECT_DOUBLE_EQ(saves->LastSaveTime(), engine::Time::GameTime());
    const double first = saves->LastSaveTime();
    // Moves the clock on, so that a new save would carry a different time from the first and the
    // two checks below can tell them apart.
    Steps(48);
    Progress(0.35f);  // nothing crossed
    EXPECT_EQ(saves->LastSaveTime(), first);
    Progress(0.95f);
    EXPECT_DOUBLE_EQ(saves->LastSaveTime(), engine::Time::GameTime());
}

TEST_F(ProgressHooksTest, TheFirstIslandAsksForNothingAndRemembersNothing) {
    GameManager::UnadjustedGlobalLevelOn = 0;
    // Waits past the five seconds, so the time limit cannot be the reason that no save is made.
    Steps(48);
    Progress(0.95f);
    EXPECT_EQ(saves->LastSaveTime(), 0.0);
    EXPECT_FLOAT_EQ(game->LastCheckedProgress(), 0.f);
}

// Two regular islands, A in the Basic theme and B in the Candy theme, plus a bonus island. Tests
// set the counters first and then call Spawn().
class SpawnTest : public LevelFlowTest {
protected:
    void SetUp() override {
        LevelFlowTest::SetUp();
        StartFrameworkGranted();
        game = &MakeGameManager(Tag::Basic, Tag::Candy);
        environments = engine::GameObject::Create("Environments")->AddComponent<WorldEnvironmentManager>();
        environments->allEnvironments.resize(2);
        environments->allEnvironments[1].environment = Tag::Candy;
        // Spawning sets the theme through this manager, so it is linked before any test starts a
        // spawn.
        game->worldEnvironmentManager = environments;
        Step();
    }
    // Runs a spawn to its end; false when it has not ended within 10 frames.
    bool Spawn() {
        // The spawning flag has to be up by the time this call returns. Otherwise the loop below
        // would stop at once and report an end that had not happened.
        game->StartCoroutine(game->SpawnLevel());
        for (int i = 0; i < 10 && game->IsSpawningLevel; ++i) Step();
        return !game->IsSpawningLevel;
    }
    // Gives an empty name when no island is in play, which the tests use to check that nothing was
    // spawned.
    std::string Island() const { return game->CurrentLevelOn() ? game->CurrentLevelOn()->GetName() : ""; }

    GameManager* game = nullptr;
    WorldEnvironmentManager* environments = nullptr;
};

TEST_F(SpawnTest, TheFirstSpawnReportsTheFirstLaunchAndTheIslandStart) {
    ASSERT_TRUE(Spawn());
    EXPECT_EQ(Island(), "A");
    EXPECT_EQ(GameManager::LevelStarted(), 1);
    EXPECT_EQ(GameManager::UnadjustedGlobalLevelOn, 0);
    EXPECT_EQ(environments->CurrentEnvironment(), Tag::Basic);
    Step();
    // Other events and their order do not matter here; these three have to be among them.
    EXPECT_THAT(Events(), ::testing::IsSupersetOf({"StartLevel_Global", "FirstLaunch", "StartLevel"}));
    EXPECT_EQ(EventParameter("StartLevel", "Level"), "00000");
    EXPECT_EQ(EventParameter("FirstLaunch", "Launch"), "true");

    // The same island again is not a new start of the frontier.
    ASSERT_TRUE(Spawn());
    Step();
    // The first spawn raised the started level from 0 to 1, so the second finds island 0 already
    // started and sends the global event alone.
    EXPECT_EQ(EventCount("StartLevel"), 1);
    EXPECT_EQ(EventCount("StartLevel_Global"), 2);
    EXPECT_EQ(EventCount("FirstLaunch"), 1);
}

TEST_F(SpawnTest, TheNextIslandWaitsForThePreviousRendererToGoAndReplacesTheIsland) {
    ASSERT_TRUE(Spawn());
    // The reference turns false once its object is destroyed, so it can still be tested after the
    // island is gone.
    engine::Ref<engine::GameObject> first(game->CurrentLevelOn());
    GameManager::SetLevelOnCurrent(1);
    game->StartCoroutine(game->SpawnLevel());
    Step();
    EXPECT_FALSE(first);                 // unloaded at once...
    EXPECT_TRUE(game->IsSpawningLevel);  // ...and the old renderer went with it,
    for (int i = 0; i < 5 && game->IsSpawningLevel; ++i) Step();
    EXPECT_EQ(Island(), "B");  // so the new island follows
    EXPECT_EQ(environments->CurrentEnvironment(), Tag::Candy);
}

TEST_F(SpawnTest, ASecondSpawnWhileOneRunsEndsAtOnce) {
    game->StartCoroutine(game->SpawnLevel());
    game->StartCoroutine(game->SpawnLevel());
    for (int i = 0; i < 5; ++i) Step();
    // The second coroutine finds a spawn running and ends. Had it gone on, a second island would
    // have brought a second renderer.
    EXPECT_EQ(engine::FindObjectsOfType<InstancedIndirectGrassRenderer>().size(), 1u);
}

TEST_F(SpawnTest, ABonusTurnSpawnsTheBonusIslandWithTheRegularIslandsTheme) {
    // Island 1 is B, whose theme is Candy. The theme follows this index although the bonus island
    // is the one spawned; Basic would mean that it was lost.
    GameManager::SetLevelOnCurrent(1);
    GameManager::SetLevelPlayedCounter(3);
    ASSERT_TRUE(Spawn());
    EXPECT_EQ(Island(), "Bonus");
    EXPECT_EQ(environments->CurrentEnvironment(), Tag::Candy);
}

TEST_F(SpawnTest, WithoutBonusIslandsABonusTurnPlaysTheRegularIsland) {
    game->bonusLevels.clear();
    GameManager::SetLevelPlayedCounter(3);
    ASSERT_TRUE(Spawn());
    // The island index is still 0, so the fallback is A, the island a regular turn would have
    // played.
    EXPECT_EQ(Island(), "A");
    EXPECT_TRUE(log.ContainsSubstring("no bonus island is authored"));
}

TEST_F(SpawnTest, AnIslandIndexPastTheListIsClampedWithoutChangingTheCounter) {
    // With two islands the last index is 1, so 7 spawns B. The clamp applies to the lookup, and
    // the stored 7 survives.
    GameManager::SetLevelOnCurrent(7);
    ASSERT_TRUE(Spawn());
    EXPECT_EQ(Island(), "B");
    EXPECT_EQ(GameManager::LevelOnCurrent(), 7);
}

TEST_F(SpawnTest, TravelRefusesAnIslandOutsideTheListAndStoresNothing) {
    GameManager::SetLevelOnCurrent(1);
    // One below the list, the first index past its two islands, and one far beyond.
    for (int index : {-1, 2, 99}) {
        auto travel = game->TravelToNewIsland(index, 0);
        // The coroutine is not handed to the manager, yet it is already done: the refusal happens
        // inside the call itself, before a level is stored or a transition begins.
        EXPECT_TRUE(travel.IsDone());
        EXPECT_EQ(GameManager::LevelOnCurrent(), 1);
        EXPECT_FALSE(game->IsRunningLevelTransition);
    }
    EXPECT_TRUE(log.ContainsSubstring("TravelToNewIsland: no island 99"));
}

TEST_F(SpawnTest, TheIslandAtThePlayersIndexIsPlayedOrTheProgramEndsWithExitOne) {
    // The contents of the second island's file and what has to follow from them. An exit code of 0
    // also means that no quit was requested.
    struct Case {
        std::string name;
        std::string second;   // island "two"'s file
        std::string spawned;  // empty: nothing
        int exitCode;
        std::string logged;
    };
    const auto islands = dir.path() / "content" / "islands";
    // A wrong field is logged and the island is still played, while a file that cannot be parsed
    // ends the program. Nothing in the loop withdraws a quit request, so the cases that expect
    // exit code 0 must come before those that expect 1.
    const std::vector<Case> cases = {
        {"readable", R"({"dock": {"x": 8}})", "Island/two", 0, ""},
        {"bad field", R"({"dock": "far"})", "Island/two", 0, "Islands: two.json: \"dock\" must be an object"},
        {"garbage", "{garbage", "", 1,
         "The island 'Island/two' cannot be played: cannot read " + (islands / "two.json").string() +
             ": it is not valid JSON: "},
        {"empty", "", "", 1,
         "The island 'Island/two' cannot be played: cannot read " + (islands / "two.json").string() +
             ": the file is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("content/islands/islands.json", R"({"islands": [{"name": "one", "environment": "Basic"},
            {"name": "two", "environment": "Candy"}, {"name": "three", "environment": "Basic"}]})");
        dir.Write("content/islands/one.json", "{}");
        dir.Write("content/islands/two.json", c.second);
        dir.Write("content/islands/three.json", "{}");
        // Loading the list succeeds in all four cases, even with a broken second file: an island's
        // own file is judged when it is read for the spawn.
        auto catalog = std::make_shared<IslandCatalog>(IslandCatalog::LoadList(islands));
        catalog->RegisterTemplates();
        game->allLevels = catalog->Levels();
        // The lambda holds a share of the catalog, which keeps it alive for the manager after this
        // pass of the loop ends.
        game->readLevel = [catalog](const std::string& level) { return catalog->Read(level); };
        GameManager::SetLevelOnCurrent(1);
        // Goes back to Basic, so that a Candy theme left by the previous case cannot pass for this
        // one's.
        environments->ActivateEnvironment(Tag::Basic);
        log.Clear();
        // The spawn coroutine also comes to an end when the island cannot be played; failure shows
        // in the exit code and not in a spawn that hangs.
        ASSERT_TRUE(Spawn());
        // In the failing cases the name is empty although the case before left an island in play,
        // so the old one is unloaded all the same.
        EXPECT_EQ(Island(), c.spawned);
        EXPECT_EQ(runtime->QuitRequested(), c.exitCode != 0);
        EXPECT_EQ(runtime->ExitCode(), c.exitCode);
        if (!c.logged.empty()) {
            EXPECT_TRUE(log.ContainsSubstring(c.logged)) << c.logged;
        }
        EXPECT_EQ(environments->CurrentEnvironment(), c.exitCode ? Tag::Basic : Tag::Candy)
            << "the list's theme, with the island";
    }
}

TEST_F(SpawnTest, TheGiftBoxAvoidsAnIslandWithoutGrassPositions) {
    engine::Templates::Register("Gift", [](engine::GameObject&) {});
    game->giftBoxTemplate = "Gift";
    // Registers A anew, so the spawn below builds an island whose renderer has nowhere to put a
    // gift.
    engine::Templates::Register("A", [](engine::GameObject& root) {
        root.AddComponent<InstancedIndirectGrassRenderer>();  // a renderer without blade positions
    });
    GameManager::SetLevelOnCurrent(0);
    GameManager::SetLevelPlayedCounter(4);
    GameManager::SetGlobalLevel(2);  // gap to the default -50: a gift box is due
    ASSERT_TRUE(Spawn());
    EXPECT_EQ(Spawned("Gift"), nullptr);
    // The key stays unwritten when no box is placed, so the gift remains due and the next island
    // can still get it.
    EXPECT_FALSE(PlayerPrefs::HasKey("LastPresentLevel"));

    engine::Templates::Register("B", [](engine::GameObject& root) {
        root.AddComponent<InstancedIndirectGrassRenderer>()->allGrassPos = {{1.f, 0.f, 900.f}};
    });
    GameManager::SetLevelOnCurrent(1);
    ASSERT_TRUE(Spawn());
    // Placed on a blade position (the only one), and spaced by the played counter.
    ASSERT_NE(Spawned("Gift"), nullptr);
    EXPECT_EQ(Spawned("Gift")->transform().Position(), engine::Vector3(1.f, 0.f, 900.f));
    // Island index, global level and played counter are 1, 2 and 4 here, so the 4 shows which of
    // them is stored.
    EXPECT_EQ(PlayerPrefs::GetInt("LastPresentLevel"), 4);
}

}  // namespace
}  // namespace world_testing
