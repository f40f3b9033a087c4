/*
 * Checks the static PlayerPrefs calls through their life: use before Open, writing, closing,
 * reopening and switching directories, and batches held in a scope. The calls share one current
 * store, so the fixture closes it around each test. Data is checked by closing and opening the
 * same directory again, and a LogCapture counts the errors logged while it lives.
 */
#include "engine/prefs/player_prefs.h"

#include <gtest/gtest.h>

#include "engine/core/debug.h"
#include "engine/core/runtime.h"
#include "tests/engine/prefs/prefs_test_support.h"

namespace engine {
namespace {

using engine::testing::TempDir;

// Closing first drops whatever an earlier test left in the shared store. Closing in TearDown comes
// before dir is destroyed, so no store is still open on the directory by then.
class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override { PlayerPrefs::Close(); }
    void TearDown() override { PlayerPrefs::Close(); }
    TempDir dir;
};

TEST_F(PlayerPrefsTest, UseBeforeOpenLogsOnceAndActsAsAnEmptyMemoryStore) {
    LogCapture log;
    EXPECT_FALSE(PlayerPrefs::HasKey("k"));
    PlayerPrefs::SetInt("k", 4);
    EXPECT_EQ(PlayerPrefs::GetInt("k"), 4);
    PlayerPrefs::DeleteAll();
    PlayerPrefs::Save();
    // Five calls were made without a store, yet one error is logged.
    EXPECT_EQ(log.Count(LogType::Error), 1);
    EXPECT_TRUE(log.ContainsSubstring("PlayerPrefs used before PlayerPrefs::Open"));

    // Written after the DeleteAll above, so this value is still in memory when Open runs; it must
    // not be carried into the file.
    PlayerPrefs::SetString("memory only", "x");
    PlayerPrefs::Open(dir.path());
    EXPECT_FALSE(PlayerPrefs::HasKey("memory only"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "prefs.sqlite"));
}

TEST_F(PlayerPrefsTest, ValuesSurviveCloseAndReopen) {
    // Neither directory exists yet, so Open has to make both.
    PlayerPrefs::Open(dir.path() / "nested" / "data");
    PlayerPrefs::SetInt("level", 12);
    PlayerPrefs::SetFloat("volume", 0.75f);
    PlayerPrefs::SetString("skin", "red");
    PlayerPrefs::SetString("gone", "soon");
    PlayerPrefs::DeleteKey("gone");
    PlayerPrefs::Save();
    PlayerPrefs::Close();

    // Begins after the first session, so it counts errors from the reopening and the reads.
    LogCapture log;
    PlayerPrefs::Open(dir.path() / "nested" / "data");
    EXPECT_EQ(PlayerPrefs::GetInt("level"), 12);
    EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.75f);
    EXPECT_EQ(PlayerPrefs::GetString("skin"), "red");
    // The key holds text, so the int getter gives its default instead of converting.
    EXPECT_EQ(PlayerPrefs::GetInt("skin", -1), -1);
    EXPECT_FALSE(PlayerPrefs::HasKey("gone"));
    EXPECT_EQ(log.Count(LogType::Error), 0);

    PlayerPrefs::DeleteAll();
    // No Save comes before this Close: the wipe must already be on disk.
    PlayerPrefs::Close();
    PlayerPrefs::Open(dir.path() / "nested" / "data");
    EXPECT_FALSE(PlayerPrefs::HasKey("level"));
}

TEST_F(PlayerPrefsTest, OpenReplacesTheStore) {
    PlayerPrefs::Open(dir.path() / "a");
    PlayerPrefs::SetInt("where", 1);
    // No Close in between: a second Open must let go of the first store by itself.
    PlayerPrefs::Open(dir.path() / "b");
    EXPECT_FALSE(PlayerPrefs::HasKey("where"));
    PlayerPrefs::SetInt("where", 2);
    PlayerPrefs::Open(dir.path() / "a");
    // Still 1, so the 2 written meanwhile went to b alone.
    EXPECT_EQ(PlayerPrefs::GetInt("where"), 1);
}

TEST_F(PlayerPrefsTest, UseAfterCloseLogsAgainAndForgetsNothingOnDisk) {
    PlayerPrefs::Open(dir.path());
    PlayerPrefs::SetInt("kept", 3);
    PlayerPrefs::Close();

    LogCapture log;
    // The default comes back because the memory store used after Close starts empty.
    EXPECT_EQ(PlayerPrefs::GetInt("kept", -1), -1);
    PlayerPrefs::DeleteAll();  // reaches the memory store, not the closed file
    // Close rearms the once-only error, and the two calls share it.
    EXPECT_EQ(log.Count(LogType::Error), 1);

    PlayerPrefs::Open(dir.path());
    EXPECT_EQ(PlayerPrefs::GetInt("kept"), 3);
}

TEST_F(PlayerPrefsTest, ABatchScopeCommitsItsWritesTogetherWhenTheOutermostEnds) {
    PlayerPrefs::Open(dir.path());
    LogCapture log;
    {
        PlayerPrefs::Batch outer;
        PlayerPrefs::SetInt("Level", 3);
        {
            PlayerPrefs::Batch inner;
            PlayerPrefs::SetInt("Star", 1);
        }
        // The inner scope has ended but the outer has not, and the value can already be read.
        EXPECT_EQ(PlayerPrefs::GetInt("Star"), 1);
    }
    PlayerPrefs::Close();
    PlayerPrefs::Open(dir.path());
    // Reading after a reopen shows that the end of the outer scope committed both writes.
    EXPECT_EQ(PlayerPrefs::GetInt("Level"), 3);
    EXPECT_EQ(PlayerPrefs::GetInt("Star"), 1);
    EXPECT_EQ(log.Count(LogType::Error), 0);
}

TEST_F(PlayerPrefsTest, ABatchKeptOpenAcrossAFrameIsLoggedAsAnError) {
    PlayerPrefs::Open(dir.path());
    Runtime runtime;
    LogCapture log;
    {
        PlayerPrefs::Batch batch;
        PlayerPrefs::SetInt("k", 1);
        // The frame passes while batch is alive, which is what must be logged.
        runtime.Step(0.02f);  // as a routine suspended inside its scope would
    }
    EXPECT_TRUE(log.ContainsSubstring("a batch must not span a co_await"));
    // The error does not cost the write.
    EXPECT_EQ(PlayerPrefs::GetInt("k"), 1);
}

}  // namespace
}  // namespace engine
