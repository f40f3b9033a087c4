// The program fails cleanly, before its first frame, on what it cannot run with: bad arguments
// (exit 2), a data directory it cannot use or that another program holds (exit 1), a built-in
// configuration the framework cannot start from or an island list with nothing to play (exit 1).
// An island whose file cannot be read ends the run with exit 1 when it is to be spawned, in place
// of playing another island. A headless run asked to stop by a signal ends at the end of a frame,
// as a windowed one does.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/mower_run.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using mower::e2e::Launched;
using mower::e2e::RunMower;
using mower::e2e::RunOptions;

// Starts the real program on deliberately broken input and reads what it leaves behind: exit code,
// printed output, engine log and, in some tests, whether a preference store was made. Most tests
// walk a table of cases: a helper copies the shipped content and spoils one file in it, RunMower
// plays the copy, and the checks look for the exact reason given. The line "Stopped after" marks a
// run that reached its normal end, so its absence proves an early one. The last two tests act on a
// live run through the whileRunning callback. Paths all lie under one temporary directory per
// test.
class CleanFailureTest : public ::testing::Test {
protected:
    fs::path Data() const { return dir.path() / "data"; }
    fs::path Output() const { return dir.path() / "output.txt"; }
    // The shipped content with Core/config.json replaced (or removed, for `text` null).
    fs::path ContentWithConfig(const std::string& name, const std::string* text) {
        // The name must be new within the test: fs::copy is not told to overwrite, so copying onto
        // an earlier case's files would throw.
        const fs::path content = dir.path() / ("content-" + name);
        fs::copy(MOWER_CONTENT_DIR, content, fs::copy_options::recursive);
        const fs::path config = content / "resources" / "Core" / "config.json";
        // Null and a pointer to an empty string differ: null deletes config.json, an empty string
        // leaves a file of zero bytes. The path is made relative because dir.Write takes paths
        // below the temporary directory.
        if (text)
            dir.Write(fs::relative(config, dir.path()).string(), *text);
        else
            fs::remove(config);
        return content;
    }
    // The shipped content with one file under islands/ replaced (or removed, for `text` none).
    fs::path ContentWithIslandFile(const std::string& name, const std::string& file,
                                   const std::optional<std::string>& text) {
        const fs::path content = dir.path() / ("content-" + name);
        fs::copy(MOWER_CONTENT_DIR, content, fs::copy_options::recursive);
        // An engaged but empty text still writes the file, so a caller can tell an empty island
        // file from an absent one.
        if (text)
            dir.Write(fs::relative(content / "islands" / file, dir.path()).string(), *text);
        else
            fs::remove(content / "islands" / file);
        return content;
    }

    // A fresh directory for each test, but shared by the cases inside one: what a case leaves
    // under Data() is still there for the next, unless the test gives each case a data path of its
    // own.
    engine::testing::TempDir dir;
};

TEST_F(CleanFailureTest, BadArgumentsAndUnusableDataDirectoriesEndBeforeTheFirstFrame) {
    // A regular file, so that "plain-file/data" further down is a path no directory can be created
    // at.
    dir.Write("plain-file", "x");
    dir.Write("touches.txt", "0.1 0 began 540 960\n");
    fs::create_directories(dir.path() / "a-directory");
    struct Case {
        std::string name;
        // Lets a case swap the data directory itself; the cases about other arguments leave it
        // empty.
        std::vector<std::string> dataArguments;  // empty: --data-dir Data()
        std::vector<std::string> extra;
        int exitCode;
        std::string output;
    };
    const std::string missing = (dir.path() / "missing.txt").string();
    const std::string directory = (dir.path() / "a-directory").string();
    const std::string underFile = (dir.path() / "plain-file" / "data").string();
    // The first three cases are refused as arguments, with exit 2; the last two are well-formed
    // arguments naming a directory that cannot be used, with exit 1. 2026-02-30 has the shape of a
    // date but names no day, so checking the format alone would let it through.
    const std::vector<Case> cases = {
        {"missing input", {}, {"--input", missing}, 2, "--input " + missing + ": no such file"},
        {"input is a directory",
         {},
         {"--input", directory},
         2,
         "--input " + directory + ": not a regular file"},
        {"impossible start time",
         {},
         {"--start-time", "2026-02-30"},
         2,
         "--start-time takes an ISO 8601 time, not '2026-02-30'"},
        {"data directory under a file",
         {"--data-dir", underFile},
         {},
         1,
         "mower: cannot use the data directory " + underFile},
        {"missing content directory",
         {},
         {"--content-dir", (dir.path() / "no-content").string()},
         1,
         "mower: the content directory " + (dir.path() / "no-content").string() + " does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunOptions options{"600", c.extra};
        options.dataArguments = c.dataArguments;
        const Launched run = RunMower(Data(), Output(), options);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_NE(run.output.find(c.output), std::string::npos) << run.output;
        // A run that played its frames logs this line, so even a right exit code does not pass if
        // the game ran first.
        EXPECT_EQ(run.log.find("Stopped after"), std::string::npos) << run.log;
        // The cases share Data(), so a store made by one of them would also fail each case after
        // it.
        EXPECT_FALSE(fs::exists(Data() / "persistent" / "prefs.sqlite")) << "nothing ran";
    }
}

TEST_F(CleanFailureTest, ABuiltInConfigurationTheStartCannotUseEndsTheRunWithItsFileAndReason) {
    struct Case {
        std::string name;
        std::string text;
        // Needed beside the text, because an empty text is a case of its own: "empty" writes a
        // file of zero bytes, "missing" removes the file.
        bool missing;
        std::string reason;
    };
    // The broken texts cover separate stages: no file, no bytes, text that does not parse, valid
    // JSON of the wrong type, and an object without the section the start needs. "too-deep" nests
    // 200000 arrays and closes every one, so only its depth is at fault; it must come back as a
    // reported error, not as a crash from exhausting the stack.
    const std::vector<Case> cases = {
        {"truncated", R"({"servicesFacade":{"initializeCoreAutomatically":tr)", false,
         "it is not valid JSON: "},
        {"too-deep", std::string(200000, '[') + std::string(200000, ']'), false, "it is not valid JSON: "},
        {"garbage", "{\x01\x02 garbage", false, "it is not valid JSON: "},
        {"empty", "", false, "the file is empty"},
        {"missing", "", true, "the file is missing"},
        {"array", "[1, 2]", false, "it is not a JSON object"},
        {"no-facade", R"({"consent":{}})", false, "\"servicesFacade\" is missing or not an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path content = ContentWithConfig(c.name, c.missing ? nullptr : &c.text);
        const Launched run = RunMower(Data(), Output(), {"600", {"--content-dir", content.string()}});
        EXPECT_EQ(run.exitCode, 1) << run.output.substr(0, 2000);
        // For the parse failures the expected reason stops after the colon, which leaves the
        // parser's own wording free to change. The full path is part of the match, so the message
        // must name the copy this case spoiled.
        const std::string line = "the built-in configuration " +
                                 (content / "resources" / "Core" / "config.json").string() +
                                 " cannot be used: " + c.reason;
        // The reason must reach both places: the log, and the output seen by whoever started the
        // program.
        EXPECT_TRUE(run.Logged(line)) << run.log.substr(0, 2000);
        EXPECT_NE(run.output.find(line), std::string::npos);
        EXPECT_FALSE(run.Logged("Stopped after"));
    }
}

TEST_F(CleanFailureTest, AnIslandListWithNothingToPlayEndsTheRunBeforeTheFirstFrame) {
    struct Case {
        std::string name;
        std::optional<std::string> text;  // none: no islands.json
        std::string reason;
    };
    // "only-bad-names" holds a name that climbs out of the islands directory and a number. Neither
    // counts as an island, so a list with two entries ends with the same reason as an empty one.
    const std::vector<Case> cases = {
        {"missing", std::nullopt, "the file is missing"},
        {"empty", "", "the file is empty"},
        {"garbage", "{\x01 garbage", "it is not valid JSON: "},
        {"no-islands", R"({"islands": []})", "\"islands\" names no usable island"},
        {"only-bad-names", R"({"islands": ["../config", 7]})", "\"islands\" names no usable island"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path content = ContentWithIslandFile(c.name, "islands.json", c.text);
        const Launched run = RunMower(Data(), Output(), {"600", {"--content-dir", content.string()}});
        EXPECT_EQ(run.exitCode, 1) << run.output.substr(0, 2000);
        const std::string line = "mower: the island list " + (content / "islands" / "islands.json").string() +
                                 " cannot be used: " + c.reason;
        // Looked for in the program's output, where the line carries the "mower: " prefix.
        EXPECT_NE(run.output.find(line), std::string::npos) << run.output.substr(0, 2000);
        EXPECT_FALSE(run.Logged("Stopped after"));
        EXPECT_FALSE(fs::exists(Data() / "persistent" / "prefs.sqlite")) << "nothing ran";
    }
}

TEST_F(CleanFailureTest, AnIslandFileThatCannotBeReadEndsTheRunAtItsSpawnAndABadFieldKeepsItsDefault) {
    struct Case {
        std::string name;
        std::optional<std::string> text;  // none: no island_01.json
        int exitCode;
        std::string logged;
    };
    // The first four leave nothing to build an island from and end the run. "bad-field" is a valid
    // object with one value of the wrong type, so it costs only a logged complaint and the run
    // exits 0.
    const std::vector<Case> cases = {
        {"missing-island", std::nullopt, 1, "the file is missing"},
        {"truncated-island", R"({"dock": {"x": 0}, "grass": {"blocks": [[0, 30)", 1,
         "it is not valid JSON: "},
        {"garbage-island", "\x01\x02 garbage", 1, "it is not valid JSON: "},
        {"array-island", "[]", 1, "it is not a JSON object"},
        {"bad-field", R"({"dock": 5})", 0, "Islands: island_01.json: \"dock\" must be an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path content = ContentWithIslandFile(c.name, "island_01.json", c.text);
        // These runs get further than a refused start, and "bad-field" plays to its end, so
        // progress saved by one case could change the next. A data directory for each keeps every
        // case a first launch.
        const fs::path data = dir.path() / ("data-" + c.name);
        const Launched run = RunMower(data, Output(), {"600", {"--content-dir", content.string()}});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output.substr(0, 2000);
        // The playable case must reach its last frame; the checks after this block are for runs
        // that ended at the spawn, hence the continue.
        if (c.exitCode == 0) {
            EXPECT_TRUE(run.Logged(c.logged)) << run.log.substr(0, 4000);
            EXPECT_TRUE(run.Logged("Stopped after 600 frames"));
            EXPECT_FALSE(run.Logged("cannot be played"));
            continue;
        }
        // The first island is the one the player is on: it is not replaced by the next one.
        const std::string line = "The island 'Island/island_01' cannot be played: cannot read " +
                                 (content / "islands" / "island_01.json").string() + ": " + c.logged;
        EXPECT_TRUE(run.Logged(line)) << run.log.substr(0, 4000);
        EXPECT_NE(run.output.find(line), std::string::npos);
        EXPECT_FALSE(run.Logged("Stopped after 600 frames")) << "it ended at the spawn";
        // The next island's file must not even be mentioned, which would hint that the game had
        // moved on to it.
        EXPECT_FALSE(run.Logged("island_02.json"));
    }
}

TEST_F(CleanFailureTest, ASecondProgramOnTheSameDataDirectoryExitsOneWhileTheFirstRunsOn) {
    Launched second;
    bool started = false;
    RunOptions first{"900", {}};
    // The callback is called repeatedly while the first program runs, so the started flag limits
    // it to one second launch. That launch runs to its end inside the callback, with the first
    // still holding the directory.
    first.whileRunning = [&](pid_t) {
        // The first holds the lock from before its log exists.
        if (started || !fs::exists(Data() / "engine.log")) return;
        started = true;
        second = RunMower(Data(), dir.path() / "second.txt", {"900", {}});
    };
    const Launched run = RunMower(Data(), Output(), first);
    // Without this, a callback that never saw the log would leave `second` untouched, and the
    // checks below would judge a run that never took place.
    ASSERT_TRUE(started);
    EXPECT_EQ(second.exitCode, 1) << second.output;
    EXPECT_NE(second.output.find("another mower is running on " + Data().string()), std::string::npos)
        << second.output;
    // Being refused must not disturb the holder: the first program still plays all 900 frames.
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.Logged("Stopped after 900 frames")) << run.log;

    // The lock went with the first program: the next one runs.
    const Launched next = RunMower(Data(), dir.path() / "next.txt", {"30", {}});
    EXPECT_EQ(next.exitCode, 0) << next.output;
}

TEST_F(CleanFailureTest, AHeadlessRunStoppedBySigintOrSigtermEndsAtTheEndOfAFrame) {
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        // Each signal needs its own directory. With a shared one, the log left by the SIGINT run
        // would already hold "Load Screen Destroyed", and SIGTERM could be sent before the second
        // program was ready.
        const fs::path data = dir.path() / ("data-" + std::to_string(signal));
        bool sent = false;
        // Far more frames than the test waits for: at 60 a second, 1000000 frames are over four
        // and a half hours of game time, so only the signal can end the run.
        RunOptions options{"1000000", {}};
        options.whileRunning = [&](pid_t pid) {
            const std::string log = mower::e2e::ReadFile(data / "engine.log");
            // Waiting for the load to finish puts the signal in the middle of play rather than
            // during the start, and `sent` keeps it to one signal.
            if (!sent && log.find("Load Screen Destroyed") != std::string::npos) {
                kill(pid, signal);
                sent = true;
            }
        };
        const Launched run = RunMower(data, Output(), options);
        ASSERT_TRUE(sent) << run.log;
        // The default action of both signals kills the process. No terminating signal together
        // with exit code 0 shows that the program caught it and left by its normal path.
        EXPECT_EQ(run.signal, 0);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_TRUE(run.Logged(signal == SIGINT ? "Stopped by SIGINT" : "Stopped by SIGTERM")) << run.log;
        // Only the start of the line is matched, since the frame at which the signal lands differs
        // from run to run.
        EXPECT_TRUE(run.Logged("Stopped after ")) << run.log;
    }
}

}  // namespace
