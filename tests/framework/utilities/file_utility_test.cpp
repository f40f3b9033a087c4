// File access relative to the storage directories: path joining per target, paths that try to
// leave their directory, whole-file writes, moves, and streaming assets through the reader hook.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "engine/core/application.h"
#include "framework/threading/thread_utility.h"
#include "framework/utilities/application.h"
#include "framework/utilities/file_utility.h"
#include "tests/framework/utilities/utilities_test_support.h"

namespace Veldane::Utility {
namespace {

namespace fs = std::filesystem;

// Each test works in a fresh temporary root, so it can write, move and delete real files without
// meeting those of another test.
class FileUtilityTest : public testing::UtilitiesTest {
protected:
    FileUtilityTest() {
        // mkdtemp writes the generated name over the X characters, so the pattern must be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/mower-files-XXXXXX";
        root = mkdtemp(pattern);
        previousRoot = engine::Application::DataRoot();
        engine::Application::SetDataRoot(root);
        // The cached values are refreshed after the root changes, since the expected paths in the
        // tests lie under the new root.
        Orvin::Application::CacheRuntimeValues();
        persistent = root + "/persistent";
    }
    // The reader is removed first, because a test may have installed one that refers to its own
    // local variables. The former root is then restored and cached again before the temporary
    // directory is deleted.
    ~FileUtilityTest() override {
        FileUtility::SetStreamingAssetsReader({});
        engine::Application::SetDataRoot(previousRoot);
        Orvin::Application::CacheRuntimeValues();
        // The overload with an error code reports a failed cleanup there and does not throw, as an
        // exception leaving a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // Reads with the standard stream and not with FileUtility, so a check on written content does
    // not lean on the code being tested. A missing file gives an empty string.
    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static std::vector<std::string> Entries(const std::string& dir) {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
        // The order in which a directory iterator yields its entries is unspecified, so they are
        // sorted to compare reliably.
        std::sort(out.begin(), out.end());
        return out;
    }

    std::string root;
    std::string persistent;
    // The root in force before the test, which the destructor puts back.
    fs::path previousRoot;
};

TEST_F(FileUtilityTest, PathsJoinTheirTargetDirectory) {
    struct Case {
        TargetDirectory target;
        const char* path;
        std::string expected;
    };
    // What counts is where a path ends, not whether it contains "..": "a/../b" goes one level down
    // and back up, so it is accepted and joined as written, without being simplified. An empty
    // path gives the directory itself with no slash at the end. Global paths are neither joined
    // nor checked.
    const Case cases[] = {
        {TargetDirectory::PersistentDataPath, "saves/slot.json", persistent + "/saves/slot.json"},
        {TargetDirectory::DataPath, "a.txt", root + "/data/a.txt"},
        {TargetDirectory::Cache, "tmp/b", root + "/cache/tmp/b"},
        {TargetDirectory::StreamingAssets, "Core/config.json",
         "jar:file://" + root + "/data!/assets/Core/config.json"},
        {TargetDirectory::PersistentDataPath, "", persistent},
        {TargetDirectory::PersistentDataPath, "a/../b", persistent + "/a/../b"},  // stays inside
        {TargetDirectory::Global, "relative/x", "relative/x"},
        {TargetDirectory::Global, "/abs/../x", "/abs/../x"},  // used unchanged
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileUtility::GetGlobalPathToFile(c.path, c.target), c.expected) << c.path;
    EXPECT_EQ(Errors(), 0);
}

TEST_F(FileUtilityTest, PathsThatLeaveTheirDirectoryAreRefused) {
    // Two of these hide the escape behind a harmless start. "a/../../outside" goes to depth 1, 0
    // and then -1, and "./../x" stays at 0 before it drops to -1.
    for (const char* path : {"../outside", "a/../../outside", "/etc/passwd", "./../x"}) {
        // A refusal appears as an empty path here, as false from the write and as an empty
        // optional from the read. The three calls use different targets, so the rule is seen to
        // hold for each of those.
        EXPECT_EQ(FileUtility::GetGlobalPathToFile(path, TargetDirectory::PersistentDataPath), "") << path;
        EXPECT_FALSE(FileUtility::WriteTextFile(path, "x", TargetDirectory::Cache)) << path;
        EXPECT_FALSE(FileUtility::ReadTextFile(path, TargetDirectory::DataPath)) << path;
    }
    EXPECT_TRUE(log.Contains("Refused path ../outside: it leads out of its target directory."));
    EXPECT_TRUE(
        log.Contains("Refused path /etc/passwd: an absolute path is not inside its target directory."));
    // From the cache directory "../outside" would land right here in the root, so this file would
    // exist if the write had gone through.
    EXPECT_FALSE(fs::exists(root + "/outside"));
}

TEST_F(FileUtilityTest, AnUnknownTargetIsAnArgumentError) {
    // A value that names no known directory. In log-only mode the caller gets an empty path back,
    // and in throwing mode the same call raises the error.
    const auto bogus = static_cast<TargetDirectory>(7);
    EXPECT_EQ(FileUtility::GetGlobalPathToFile("x", bogus), "");
    EXPECT_TRUE(log.ContainsSubstring("(Parameter 'targetDirectory')"));
    ThrowErrors();
    EXPECT_THROW(FileUtility::GetGlobalPathToFile("x", bogus), ArgumentOutOfRangeException);
}

TEST_F(FileUtilityTest, WritesCreateTheParentAndReplaceTheWholeFile) {
    // The first text has 19 characters and the second only 6, so a write that failed to replace
    // the whole file would leave a visible tail.
    ASSERT_TRUE(
        FileUtility::WriteTextFile("a/b/c.txt", "first version, long", TargetDirectory::PersistentDataPath));
    ASSERT_TRUE(FileUtility::WriteTextFile("a/b/c.txt", "second", TargetDirectory::PersistentDataPath));
    EXPECT_EQ(Slurp(persistent + "/a/b/c.txt"), "second");
    EXPECT_EQ(FileUtility::ReadTextFile("a/b/c.txt", TargetDirectory::PersistentDataPath), "second");
    EXPECT_EQ(Entries(persistent + "/a/b"), std::vector<std::string>{"c.txt"});  // no temporary left

    // The zero would end a C string and 255 never occurs in UTF-8, so any treatment of the bytes
    // as text would show.
    const std::vector<uint8_t> bytes{0, 1, 2, 255};
    ASSERT_TRUE(FileUtility::WriteBinaryFile("bin", bytes, TargetDirectory::Cache));
    EXPECT_EQ(FileUtility::ReadBinaryFile("bin", TargetDirectory::Cache), bytes);
    EXPECT_TRUE(FileUtility::FileExists("bin", TargetDirectory::Cache));
}

TEST_F(FileUtilityTest, ReadsFindNothingQuietlyAndDropAByteOrderMark) {
    EXPECT_FALSE(FileUtility::ReadTextFile("missing.txt", TargetDirectory::PersistentDataPath));
    EXPECT_FALSE(FileUtility::ReadBinaryFile("missing.bin", TargetDirectory::PersistentDataPath));
    EXPECT_FALSE(FileUtility::FileExists("missing.txt", TargetDirectory::PersistentDataPath));
    // A directory occupies the path, yet it is not a file: reading it finds nothing and FileExists
    // answers false.
    FileUtility::CreateDirectory("dir", TargetDirectory::PersistentDataPath);
    EXPECT_FALSE(FileUtility::ReadTextFile("dir", TargetDirectory::PersistentDataPath));
    EXPECT_FALSE(FileUtility::FileExists("dir", TargetDirectory::PersistentDataPath));
    // Absence is an ordinary answer for a read, so none of the calls above may log an error.
    EXPECT_EQ(Errors(), 0);

    // The first three bytes are the UTF-8 byte order mark. The read strips them, so a parser
    // behind it starts at the real text.
    FileUtility::WriteTextFile("bom.txt", "\xEF\xBB\xBFtext", TargetDirectory::PersistentDataPath);
    EXPECT_EQ(FileUtility::ReadTextFile("bom.txt", TargetDirectory::PersistentDataPath), "text");
}

TEST_F(FileUtilityTest, AWriteThatIsDeniedNamesTheFile) {
    // Even a privileged process may not create files in /sys.
    const std::string target = "/sys/mower-write-test.json";
    // Where the write succeeds no denial can be provoked, so the stray file is removed and the
    // test is skipped, not failed.
    if (FileUtility::WriteTextFile(target, "x", TargetDirectory::Global)) {
        fs::remove(target);
        GTEST_SKIP() << "/sys is writable here";
    }
    EXPECT_TRUE(
        log.Contains("Unauthorized access exception while writing file " + target + ".\nPermission denied"));
}

TEST_F(FileUtilityTest, MovingOntoAnOccupiedPathLeavesBothFiles) {
    FileUtility::WriteTextFile("from.txt", "from", TargetDirectory::PersistentDataPath);
    FileUtility::WriteTextFile("to.txt", "to", TargetDirectory::PersistentDataPath);
    // An existing destination is never overwritten here: the move is refused and both contents
    // must survive.
    EXPECT_FALSE(FileUtility::MoveFile("from.txt", "to.txt", TargetDirectory::PersistentDataPath));
    EXPECT_TRUE(log.Contains("Cannot move file to the occupied path."));
    EXPECT_EQ(Slurp(persistent + "/from.txt"), "from");
    EXPECT_EQ(Slurp(persistent + "/to.txt"), "to");

    // The directory "moved" does not exist yet, so the move has to create the parent of its
    // destination.
    EXPECT_TRUE(FileUtility::MoveFile("from.txt", "moved/here.txt", TargetDirectory::PersistentDataPath));
    EXPECT_EQ(Slurp(persistent + "/moved/here.txt"), "from");
    EXPECT_FALSE(fs::exists(persistent + "/from.txt"));
    // The source has just been moved away, so this move has nothing to work on.
    EXPECT_FALSE(FileUtility::MoveFile("from.txt", "again.txt", TargetDirectory::PersistentDataPath));
    // The destination is held to the same rule as other paths: it may not leave the target
    // directory, and the source stays where it was.
    EXPECT_FALSE(FileUtility::MoveFile("to.txt", "../escape.txt", TargetDirectory::PersistentDataPath));
    EXPECT_TRUE(fs::exists(persistent + "/to.txt"));
}

TEST_F(FileUtilityTest, DirectoriesAreCreatedAndDeletedOnlyWhenNeeded) {
    EXPECT_TRUE(FileUtility::CreateDirectory("d/e", TargetDirectory::Cache));
    // The result tells whether the wanted state holds, not whether something was done, so creating
    // an existing directory succeeds, as does deleting an absent one below.
    EXPECT_TRUE(FileUtility::CreateDirectory("d/e", TargetDirectory::Cache));
    EXPECT_TRUE(FileUtility::DirectoryExists("d/e", TargetDirectory::Cache));
    FileUtility::WriteTextFile("d/e/f.txt", "x", TargetDirectory::Cache);
    EXPECT_TRUE(FileUtility::DeleteDirectory("d", TargetDirectory::Cache));  // recursive
    EXPECT_FALSE(FileUtility::DirectoryExists("d", TargetDirectory::Cache));
    EXPECT_TRUE(FileUtility::DeleteDirectory("d", TargetDirectory::Cache));

    FileUtility::WriteTextFile("g.txt", "x", TargetDirectory::Cache);
    EXPECT_TRUE(FileUtility::DeleteFile("g.txt", TargetDirectory::Cache));
    EXPECT_FALSE(FileUtility::FileExists("g.txt", TargetDirectory::Cache));
    EXPECT_TRUE(FileUtility::DeleteFile("g.txt", TargetDirectory::Cache));
    EXPECT_EQ(Errors(), 0);
}

TEST_F(FileUtilityTest, StreamingAssetsCannotBeChanged) {
    EXPECT_FALSE(FileUtility::WriteTextFile("a.txt", "x", TargetDirectory::StreamingAssets));
    EXPECT_TRUE(log.Contains("You can't write to Streaming assets in runtime!"));
    EXPECT_FALSE(FileUtility::DeleteFile("a.txt", TargetDirectory::StreamingAssets));
    EXPECT_FALSE(FileUtility::CreateDirectory("a", TargetDirectory::StreamingAssets));
    EXPECT_FALSE(FileUtility::MoveFile("a", "b", TargetDirectory::StreamingAssets));
    // Write, delete, create and move were each refused once, with one error apiece.
    EXPECT_EQ(log.Count(engine::LogType::Error), 4);
    EXPECT_TRUE(log.Contains("You can't modify Streaming Assets in runtime!"));
}

TEST_F(FileUtilityTest, StreamingAssetsAreReadThroughTheInstalledReader) {
    // With no reader installed streaming assets count as absent, and the two calls below share a
    // single warning.
    FileUtility::SetStreamingAssetsReader({});
    EXPECT_FALSE(FileUtility::ReadTextFile("Core/config.json", TargetDirectory::StreamingAssets));
    EXPECT_FALSE(FileUtility::FileExists("Core/config.json", TargetDirectory::StreamingAssets));
    EXPECT_EQ(Warnings(), 1);  // logged once

    // The reader is asked for the full address and not the relative path, so the address to
    // compare with is built by the same function.
    const std::string url =
        FileUtility::GetGlobalPathToFile("Core/config.json", TargetDirectory::StreamingAssets);
    std::vector<std::string> asked;
    FileUtility::SetStreamingAssetsReader([&](const std::string& u) -> std::optional<std::vector<uint8_t>> {
        asked.push_back(u);
        // An empty optional is how a reader says that the asset does not exist.
        if (u != url) return std::nullopt;
        // The text has 24 bytes and mixes both kinds of line end. Reading it as text turns "\r\n"
        // and "\r" into "\n" and closes the last line with one, while the binary read returns the
        // 24 bytes untouched.
        std::string text = "line one\r\nline two\rthree";
        return std::vector<uint8_t>(text.begin(), text.end());
    });
    EXPECT_EQ(FileUtility::ReadTextFile("Core/config.json", TargetDirectory::StreamingAssets),
              "line one\nline two\nthree\n");
    EXPECT_EQ(FileUtility::ReadBinaryFile("Core/config.json", TargetDirectory::StreamingAssets)->size(), 24u);
    EXPECT_TRUE(FileUtility::FileExists("Core/config.json", TargetDirectory::StreamingAssets));
    EXPECT_FALSE(FileUtility::ReadTextFile("other.json", TargetDirectory::StreamingAssets));
    // Only the first request is compared, because the later ones include the look-up of
    // other.json.
    EXPECT_EQ(asked.front(), url);
}

TEST_F(FileUtilityTest, ThePackageFileIsRenamedBaseForTheFallbackLookUp) {
    // The whole file name in front of the "!" is replaced, including its inner dot, so
    // "my.app.apk" becomes "base.apk" and the directory stays.
    EXPECT_EQ(FileUtility::WithBasePackageName("jar:file:///data/app/com.x-1/my.app.apk!/assets/a.json"),
              "jar:file:///data/app/com.x-1/base.apk!/assets/a.json");
    // An empty name before the extension is replaced as well.
    EXPECT_EQ(FileUtility::WithBasePackageName("jar:file:///data/app/x/.apk!/a"),
              "jar:file:///data/app/x/base.apk!/a");
    // Without a package file before the "!" there is nothing to rename, which is reported as an
    // empty optional.
    EXPECT_EQ(FileUtility::WithBasePackageName("jar:file:///data/app/x!/assets/a.json"), std::nullopt);
}

TEST_F(FileUtilityTest, AsynchronousWritesCallBackOnTheMainThreadQueue) {
    // Empty until the callback has run. The callback runs inside InvokeAwaitingCallbacks on this
    // thread, so the variable needs no lock.
    std::optional<bool> result;
    FileUtility::WriteTextFileAsync("async/out.txt", "later", TargetDirectory::PersistentDataPath,
                                    [&](bool written) { result = written; });
    // The write runs on a worker thread; its answer waits in the main-thread queue.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The deadline makes a lost callback fail the assertion below, where an unbounded loop would
    // hang. The short sleep leaves the worker time to write.
    while (!result && std::chrono::steady_clock::now() < deadline) {
        ThreadUtility::InvokeAwaitingCallbacks();
        if (!result) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(*result);
    EXPECT_EQ(Slurp(persistent + "/async/out.txt"), "later");

    result.reset();
    FileUtility::WriteTextFileAsync("x", "y", TargetDirectory::StreamingAssets, [&](bool w) { result = w; });
    // A refused write has its answer queued by the time the call returns, so one pass over the
    // queue is enough and no waiting is needed.
    ThreadUtility::InvokeAwaitingCallbacks();
    // An empty optional does not equal false, so this also proves that the callback ran.
    EXPECT_EQ(result, false);
}

}  // namespace
}  // namespace Veldane::Utility
