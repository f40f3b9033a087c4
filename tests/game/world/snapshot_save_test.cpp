// The mid-level snapshot: the 5 s window, the snapshot's keys, the carried rolls' payout and
// when it is credited, which snapshot an island may use, and the restore of a field that started
// before saving was switched on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/paint_sphere.h"
#include "game/progression/currency_manager.h"
#include "game/world/game_save_manager.h"
#include "tests/game/world/grass_test_support.h"

namespace world_testing {
namespace {

using Prefs = engine::PlayerPrefs;

// Builds the game manager, island 0 and a wallet for every test. Managers and fields are left to
// the tests, because whether they are made before or after a stored key or the saving switch is
// what many of the tests are about. Tests that don't switch saving on rely on it starting off.
class SnapshotTest : public GrassTest {
protected:
    void SetUp() override {
        GrassTest::SetUp();
        game = &MakeGameManager();
        GameManager::SetLevelOnCurrent(0);
        wallet = engine::GameObject::Create("CurrencyManager")->AddComponent<CurrencyManager>();
        // The name has to match the one Saves() puts in paintSphereObject.
        engine::Templates::Register("PaintSphere", [](engine::GameObject& root) {
            root.AddComponent<engine::PaintSphere>()->paintWhileActive = false;
        });
    }

    // Stands for a start of the game. Tests look at the wallet right after this call without a
    // Step, so a waiting payout has to be credited while the component is being added.
    GameSaveManager& Saves() {
        auto* saves = engine::GameObject::Create("GameSaveManager")->AddComponent<GameSaveManager>();
        saves->paintSphereObject = "PaintSphere";
        return *saves;
    }

    // The island in play: its grass renderer and a field of four blocks, spawned.
    GrassSectionController& Island() {
        engine::GameObject::Create("Grass")->AddComponent<InstancedIndirectGrassRenderer>()->allGrassPos = {
            {0.f, 0.f, 100.f}};
        GrassSectionController* field = MakeField(4, {Kind(1.f, 0.f)});
        Step();
        // Not a fatal check, because those only compile in functions returning void and this one
        // returns the field.
        EXPECT_TRUE(field->HasSpawnedBlocks());
        return *field;
    }

    // Writes the keys directly, without a manager or a field. Passing 0 for complete gives a save
    // that began but never finished. SavedPayout is left alone, so tests set it themselves.
    void CompleteSnapshot(const std::string& name, const std::string& chops, int complete = 1) {
        Prefs::SetInt("BeginSave", 1);
        Prefs::SetInt("CompleteSave", complete);
        Prefs::SetString("WorldSaveName", name);
        Prefs::SetString("SavedChops", chops);
    }

    // Carried rolls of these values on a bare mower.
    void Carry(const std::vector<float>& values) {
        PlayerController& mower = MakeMower();
        // Slots come before the rolls, as the mower needs room to carry them.
        AddTrailerSlots(mower);
        for (float value : values) {
            GrassRoll* roll =
                mower.ChopCounter()->DropGrass({engine::Colors::green, 0, 0, 1.f}, engine::Vec3::up);
            ASSERT_NE(roll, nullptr);
            mower.TryCollectGrassRoll(roll, true, false);
            // Set after collecting, so the payout depends on exactly the value the test gave and
            // not on what the drop worked out.
            roll->RollValue = value;
        }
        // The result of collecting is ignored above; a roll that was refused shows up here as a
        // count that is too low.
        ASSERT_EQ(mower.CurrentCount(), static_cast<int>(values.size()));
    }

    void RunSeconds(double seconds) {
        // Counts game time, advanced by Step, not real time. The small tolerance in the loop keeps
        // rounding in the summed frame times from adding an extra frame.
        const double until = engine::Time::GameTime() + seconds;
        while (engine::Time::GameTime() < until - 1e-9) Step();
    }

    GameManager* game = nullptr;
    CurrencyManager* wallet = nullptr;
};

TEST_F(SnapshotTest, ASaveWritesTheIslandsUncutBlocksAndItsWindowHoldsForFiveSeconds) {
    GameSaveManager::IsSavingEnabled = true;
    GameSaveManager& saves = Saves();
    GrassSectionController& field = Island();
    // Longer than the 5 s window, so the first save is not held back by it.
    RunSeconds(6.0);
    saves.SaveGame();
    const double first = saves.LastSaveTime();
    EXPECT_DOUBLE_EQ(first, engine::Time::GameTime());
    EXPECT_EQ(Prefs::GetInt("BeginSave"), 1);
    EXPECT_EQ(Prefs::GetInt("CompleteSave"), 1);
    EXPECT_EQ(Prefs::GetString("WorldSaveName"), "LevelSave_00000");
    EXPECT_EQ(Prefs::GetString("SavedChops"), R"({"allIndices":[0,1,2,3]})");
    EXPECT_FALSE(Prefs::HasKey("SavedPayout"));  // nothing carried

    // Block 1 is cut between saves. The stored list names the blocks still standing, so it stays 0
    // to 3 while the window holds and becomes 0, 2, 3 after it.
    Blocks(field)[1]->ChopThis(false);
    Step();
    RunSeconds(3.0);
    saves.SaveGame();  // 3 s later: nothing, and the window stays
    EXPECT_EQ(saves.LastSaveTime(), first);
    EXPECT_EQ(Prefs::GetString("SavedChops"), R"({"allIndices":[0,1,2,3]})");
    // Together with the 3 s before, this makes 5.25 s since the first save, plus the extra Step.
    // It passes only if the refused attempt in between did not restart the window.
    RunSeconds(2.25);
    saves.SaveGame();
    EXPECT_GT(saves.LastSaveTime(), first);
    EXPECT_EQ(Prefs::GetString("SavedChops"), R"({"allIndices":[0,2,3]})");
}

TEST_F(SnapshotTest, ARefusalForWantOfAnIslandMovesTheWindow) {
    GameSaveManager::IsSavingEnabled = true;
    GameSaveManager& saves = Saves();
    // No field exists yet, so the window is open but there is nothing to save. The attempt still
    // counts as the last save time, although no key is written.
    RunSeconds(6.0);
    saves.SaveGame();
    EXPECT_DOUBLE_EQ(saves.LastSaveTime(), engine::Time::GameTime());
    EXPECT_FALSE(Prefs::HasKey("BeginSave"));
    Island();
    RunSeconds(3.0);
    saves.SaveGame();
    EXPECT_FALSE(Prefs::HasKey("BeginSave"));  // inside the window the refusal opened
    // Again past 5 s since the refusal for want of an island. The attempt at 3 s was turned down
    // by the window itself and must not have moved it.
    RunSeconds(2.25);
    saves.SaveGame();
    EXPECT_EQ(Prefs::GetInt("CompleteSave"), 1);
}

TEST_F(SnapshotTest, CarriedRollsWorth120AreStoredThenCreditedOnceAtTheNextStartAndDeleted) {
    GameSaveManager::IsSavingEnabled = true;
    GameSaveManager& saves = Saves();
    Island();
    // The payout is the sum of the carried values, 70 + 50 = 120.
    Carry({70.f, 50.f});
    RunSeconds(6.0);
    saves.SaveGame();
    // The default of -1 tells a missing key from a stored zero.
    EXPECT_FLOAT_EQ(Prefs::GetFloat("SavedPayout", -1.f), 120.f);
    // Read after the save, so the later comparison shows only what the next start adds.
    const float cash = wallet->Cash;

    // The next start: a new manager pays it and deletes it, and a later one finds nothing.
    engine::Destroy(&saves.gameObject());
    Step();
    Saves();
    EXPECT_FLOAT_EQ(wallet->Cash, cash + 120.f);
    EXPECT_FALSE(Prefs::HasKey("SavedPayout"));
    // Goes through Instance because the reference returned by the second Saves() was not kept. No
    // save happens between these starts, so nothing can store a new payout.
    engine::Destroy(&GameSaveManager::Instance->gameObject());
    Step();
    Saves();
    EXPECT_FLOAT_EQ(wallet->Cash, cash + 120.f);
}

TEST_F(SnapshotTest, ASaveWithoutRollsDeletesAnEarlierPayout) {
    GameSaveManager::IsSavingEnabled = true;
    GameSaveManager& saves = Saves();
    Island();
    // If this key survived a save made with an empty trailer, the next start would pay for rolls
    // the snapshot no longer holds.
    Prefs::SetFloat("SavedPayout", 40.f);  // written after this start's credit
    RunSeconds(6.0);
    saves.SaveGame();
    EXPECT_FALSE(Prefs::HasKey("SavedPayout"));
}

// Which stored snapshot the island in play may use.
TEST_F(SnapshotTest, OnlyACompleteSnapshotOfTheIslandInPlayIsUsedWhileSavingIsOn) {
    struct Case {
        const char* what;
        int island;
        const char* name;
        int complete;
        bool saving;
        int played;  // LevelPlayedCounter: 3 is the first bonus turn
        bool used;
    };
    // The first case is usable, and each of the others changes one condition of it, so a failure
    // points to that condition. The island number is padded to five digits in the name.
    const Case cases[] = {
        {"island 12's own", 12, "LevelSave_00012", 1, true, 0, true},
        {"island 12's on island 13", 13, "LevelSave_00012", 1, true, 0, false},
        {"interrupted", 12, "LevelSave_00012", 0, true, 0, false},
        {"saving off", 12, "LevelSave_00012", 1, false, 0, false},
        {"on a bonus island", 12, "LevelSave_00012", 1, true, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameManager::SetLevelOnCurrent(c.island);
        GameManager::SetLevelPlayedCounter(c.played);
        GameSaveManager::IsSavingEnabled = c.saving;
        CompleteSnapshot(c.name, R"({"allIndices":[1,2]})", c.complete);
        // The manager made in the first case serves the later ones too, so HasSave has to follow
        // the current island, turn, switch and keys instead of an answer kept from its creation.
        const GameSaveManager* saves = GameSaveManager::Instance ? GameSaveManager::Instance.Get() : &Saves();
        EXPECT_EQ(saves->HasSave(), c.used);
        const auto chops = saves->GetSavedChop();
        // An unusable snapshot gives no value at all, which differs from a snapshot with an empty
        // list, where no block is left standing.
        EXPECT_EQ(chops.has_value(), c.used);
        if (chops) {
            EXPECT_THAT(chops->allIndices, ::testing::ElementsAre(1, 2));
        }
    }
}

TEST_F(SnapshotTest, NeitherABonusIslandNorSavingOffWritesOrCredits) {
    for (const bool bonus : {true, false}) {
        SCOPED_TRACE(bonus ? "bonus island" : "saving off");
        GameManager::SetLevelPlayedCounter(bonus ? 3 : 0);
        // Saving is on for the bonus run and off for the ordinary one, so each run has a single
        // reason to refuse.
        GameSaveManager::IsSavingEnabled = bonus;
        Prefs::SetFloat("SavedPayout", 50.f);
        const float cash = wallet->Cash;
        GameSaveManager& saves = Saves();
        Island();
        RunSeconds(6.0);
        saves.SaveGame();
        EXPECT_FALSE(Prefs::HasKey("BeginSave"));
        EXPECT_FALSE(Prefs::HasKey("SavedChops"));
        if (!bonus) {
            EXPECT_FLOAT_EQ(Prefs::GetFloat("SavedPayout"), 50.f);  // waits for a start with saving on
            EXPECT_FLOAT_EQ(wallet->Cash, cash);
        }
        // The second run needs a start without the first one's manager, field, renderer or keys;
        // otherwise leftovers could decide its result.
        engine::Destroy(&saves.gameObject());
        engine::Destroy(&GrassSectionController::Instance->gameObject());
        engine::Destroy(&InstancedIndirectGrassRenderer::Instance->gameObject());
        Prefs::DeleteAll();
        Step();
    }
}

TEST_F(SnapshotTest, APayoutWaitingWhenSavingIsSwitchedOnLateIsCreditedOnceBeforeTheFirstSave) {
    Prefs::SetFloat("SavedPayout", 50.f);
    // Saving is still off, so creating the manager leaves the 50 in place.
    GameSaveManager& saves = Saves();  // made before the remote values
    Island();
    EXPECT_FLOAT_EQ(wallet->Cash, 0.f);
    EXPECT_TRUE(Prefs::HasKey("SavedPayout"));

    // The credit happens inside this call, with no Step needed.
    GameSaveManager::SetSavingEnabled(true);
    EXPECT_FLOAT_EQ(wallet->Cash, 50.f);
    EXPECT_FALSE(Prefs::HasKey("SavedPayout"));
    GameSaveManager::SetSavingEnabled(true);
    Prefs::SetFloat("SavedPayout", 30.f);  // this process's own save from here on
    RunSeconds(6.0);
    saves.SaveGame();
    // Stays at 50 and not 80: once the check has been made, neither a second switch-on nor a save
    // may pay the 30 again as if it came from an earlier start.
    EXPECT_FLOAT_EQ(wallet->Cash, 50.f);
    EXPECT_TRUE(saves.HasCheckedSavedPayout());
}

TEST_F(SnapshotTest, ASavedPayoutSetDirectlyBeforeTheFirstSaveIsStillPaidFirst) {
    Prefs::SetFloat("SavedPayout", 25.f);
    GameSaveManager& saves = Saves();
    Island();
    // Writing the flag skips the credit that SetSavingEnabled would make, so SaveGame has to make
    // it. The order matters there: a save without rolls deletes the key, and the 25 would be lost
    // if it were not paid first.
    GameSaveManager::IsSavingEnabled = true;  // not through the remote values
    RunSeconds(6.0);
    saves.SaveGame();
    EXPECT_FLOAT_EQ(wallet->Cash, 25.f);
    EXPECT_FALSE(Prefs::HasKey("SavedPayout"));
}

TEST_F(SnapshotTest, AStoredPayoutThatIsNoNumberOfZeroOrMoreIsLoggedAndDeletedUnpaid) {
    // The stored type counts as well as the value: 120 as a text or an int is refused, though it
    // would be a fine amount as a float. NaN compares false with everything, so a test for below
    // zero alone would let it through.
    const struct {
        const char* what;
        void (*store)();
    } cases[] = {
        {"negative", [] { Prefs::SetFloat("SavedPayout", -5.f); }},
        {"not a number", [] { Prefs::SetFloat("SavedPayout", std::numeric_limits<float>::quiet_NaN()); }},
        {"infinite", [] { Prefs::SetFloat("SavedPayout", std::numeric_limits<float>::infinity()); }},
        {"a text", [] { Prefs::SetString("SavedPayout", "120"); }},
        {"an int", [] { Prefs::SetInt("SavedPayout", 120); }},
    };
    GameSaveManager::IsSavingEnabled = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case so that the count below is this case's single error.
        log.Clear();
        c.store();
        GameSaveManager& saves = Saves();
        EXPECT_FALSE(Prefs::HasKey("SavedPayout"));
        EXPECT_FLOAT_EQ(wallet->Cash, 0.f);
        EXPECT_EQ(log.Count(engine::LogType::Error), 1);
        // Each case needs a new manager, since the stored payout is looked at when one starts.
        engine::Destroy(&saves.gameObject());
        Step();
    }
}

TEST_F(SnapshotTest, AFieldThatStartedBeforeSavingWasOnIsRestoredWhenItIsSwitchedOn) {
    CompleteSnapshot("LevelSave_00000", R"({"allIndices":[0,3]})");
    Saves();
    GrassSectionController& field = Island();
    EXPECT_EQ(Blocks(field).size(), 4u);  // saving off: the snapshot is not used yet
    ASSERT_TRUE(field.NeedsLateRestore());
    std::vector<float> progress;
    // Subscribed after the field has started, so progress reported during its start does not enter
    // the list.
    auto sub = GrassSectionController::OnCurrentLevelProgressChanged.Subscribe(
        [&](float p) { progress.push_back(p); });

    GameSaveManager::SetSavingEnabled(true);
    // The Step lets the removal of the cut blocks take effect before they are counted.
    Step();
    std::vector<int> left;
    for (ChopIndicator* block : Blocks(field)) left.push_back(block->IndicatorLinkIndex);
    EXPECT_THAT(left, ::testing::ElementsAre(0, 3));
    ASSERT_EQ(progress.size(), 1u);  // the bar is set once
    // Blocks 1 and 2 are missing from the snapshot, so two of the four count as cut and the
    // progress is above zero.
    EXPECT_GT(progress.back(), 0.f);
    EXPECT_FALSE(field.NeedsLateRestore());
    GameSaveManager::SetSavingEnabled(true);  // once only
    EXPECT_EQ(progress.size(), 1u);
}

TEST_F(SnapshotTest, DeletingRemovesEveryKeyOfTheSnapshot) {
    CompleteSnapshot("LevelSave_00000", R"({"allIndices":[0]})");
    // CompleteSnapshot writes the other four keys; with this one all five exist, so finding none
    // afterwards proves they were deleted. No manager is needed, as DeleteSave is static, and the
    // payout goes without being credited.
    Prefs::SetFloat("SavedPayout", 10.f);
    GameSaveManager::DeleteSave();
    for (const char* key : {"BeginSave", "CompleteSave", "WorldSaveName", "SavedPayout", "SavedChops"})
        EXPECT_FALSE(Prefs::HasKey(key)) << key;
}

}  // namespace
}  // namespace world_testing
