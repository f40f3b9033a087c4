/*
 * Checks PrefsStore against the real file: values, deletions and batches are written by one store,
 * then read by a second store or by a plain SQLite connection, so that what is tested is the disk
 * and not memory. Other tests damage the file first and expect the store to move it aside, log,
 * and start afresh, or to skip single bad rows. Nearly all of them work in the fixture's own
 * temporary directory. Stores are closed by leaving a block or by reset, so the braces in these
 * tests matter.
 */
#include "engine/prefs/prefs_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <bit>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/debug.h"
#include "tests/engine/prefs/prefs_test_support.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using engine::testing::Numbered;
using engine::testing::TempDir;

// Binary mode keeps the bytes exact for comparison. A file that cannot be opened gives an empty
// string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole content and creates the file if needed, but not its directory. The stream
// closes on return, so the bytes are out before a store opens the file.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A raw connection, as support staff or a damaged file would give us.
class RawDb {
public:
    // sqlite3_open creates a missing file, which the helpers that build a database from nothing
    // depend on.
    explicit RawDb(const fs::path& file) { EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK); }
    // SQLite wants the handle closed even when opening failed, so there is no condition here.
    ~RawDb() { sqlite3_close(db); }
    // A copy would close the same handle twice.
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    void Exec(const std::string& sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        // SQLite allocates the message, so it must be freed by SQLite; freeing null does nothing.
        sqlite3_free(error);
    }

    // Every row as text columns joined by '|', in the order the query gives.
    std::vector<std::string> Rows(const std::string& sql) {
        std::vector<std::string> rows;
        sqlite3_stmt* stmt = nullptr;
        // If the SQL does not compile, stmt stays null: the loop below ends at once and finalize
        // accepts it, so the test fails here without crashing.
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                if (c) row += '|';
                // SQLite converts numbers to text here, so a stored 0.5 reads as "0.5". An SQL
                // NULL gives a null pointer and is written as the word NULL.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                row += text ? text : "NULL";
            }
            rows.push_back(row);
        }
        sqlite3_finalize(stmt);
        return rows;
    }

private:
    sqlite3* db = nullptr;
};

class PrefsStoreTest : public ::testing::Test {
protected:
    // Used as a temporary, as in Open()->SetInt(...), the store closes at the end of that
    // statement.
    std::unique_ptr<PrefsStore> Open() { return std::make_unique<PrefsStore>(dir.path()); }
    fs::path File() const { return dir.path() / PrefsStore::kFileName; }

    // Finds the databases that were moved aside. Their -wal, -shm and -journal companions share
    // the prefix and are left out, so the count is one for each database.
    std::vector<fs::path> AsideFiles() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            std::string name = entry.path().filename().string();
            if (name.starts_with("prefs.sqlite.corrupt-") && !name.ends_with("-wal") &&
                !name.ends_with("-shm") && !name.ends_with("-journal"))
                found.push_back(entry.path());
        }
        return found;
    }

    TempDir dir;
};

TEST_F(PrefsStoreTest, EachKindRoundTripsInSessionAndAfterReopen) {
    // Run on the writing store and again on a reopened one. The default 9 tells a stored 0 from a
    // missing key, and "default" does the same for the stored empty string.
    auto check = [](const PrefsStore& store) {
        EXPECT_EQ(store.GetInt("zero", 9), 0);
        EXPECT_EQ(store.GetInt("min"), std::numeric_limits<std::int32_t>::min());
        EXPECT_EQ(store.GetInt("max"), std::numeric_limits<std::int32_t>::max());
        EXPECT_EQ(store.GetFloat("pi"), 3.14159f);
        EXPECT_EQ(store.GetString("name"), "Mower");
        EXPECT_EQ(store.GetString("empty", "default"), "");
    };
    LogCapture log;
    {
        auto store = Open();
        ASSERT_TRUE(store->IsPersistent());
        store->SetInt("zero", 0);
        store->SetInt("min", std::numeric_limits<std::int32_t>::min());
        store->SetInt("max", std::numeric_limits<std::int32_t>::max());
        store->SetFloat("pi", 3.14159f);
        store->SetString("name", "Mower");
        store->SetString("empty", "");
        store->Save();
        check(*store);
    }
    // The temporary store lives until check returns.
    check(*Open());
    EXPECT_EQ(log.Count(LogType::Error), 0);
}

TEST_F(PrefsStoreTest, FloatsReadBackBitForBit) {
    // Compared as bits because == would call -0 equal to 0 and a NaN unequal to itself.
    const std::uint32_t patterns[] = {
        0x3dcccccd,  // 0.1f
        0x80000000,  // -0
        0x00000001,  // smallest subnormal
        0x7f7fffff,  // largest finite
        0xff7fffff,  // lowest finite
        0x7f800000,  // +inf
        0xff800000,  // -inf
        0x7fc00000,  // quiet NaN
        0xffc12345,  // negative NaN with a payload
        0x7fa00001,  // signalling NaN: must not be quietened on the way through
    };
    {
        auto store = Open();
        for (std::uint32_t bits : patterns) store->SetFloat(Numbered("f", bits), std::bit_cast<float>(bits));
    }
    auto store = Open();
    for (std::uint32_t bits : patterns) {
        // The default 1.0f is not among the patterns, so a lost key cannot pass as a match.
        float read = store->GetFloat(Numbered("f", bits), 1.0f);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(read), bits) << std::hex << bits;
    }
}

TEST_F(PrefsStoreTest, GettersReturnTheDefaultForMissingKeysAndOtherKinds) {
    auto store = Open();
    store->SetInt("int", 7);
    store->SetFloat("float", 2.5f);
    store->SetString("text", "12");

    EXPECT_EQ(store->GetInt("missing", 5), 5);
    EXPECT_EQ(store->GetFloat("missing", 1.5f), 1.5f);
    EXPECT_EQ(store->GetString("missing", "none"), "none");
    EXPECT_FALSE(store->HasKey("missing"));

    // Each value is now read as the two other kinds. Even an int asked for as a float gives the
    // default, not 7.0.
    EXPECT_EQ(store->GetFloat("int", -1.0f), -1.0f);
    EXPECT_EQ(store->GetString("int", "d"), "d");
    EXPECT_EQ(store->GetInt("float", 5), 5);
    EXPECT_EQ(store->GetString("float", "d"), "d");
    EXPECT_EQ(store->GetInt("text", 5), 5);  // text that looks like a number is still text
    EXPECT_EQ(store->GetFloat("text", 1.5f), 1.5f);

    // HasKey does not look at the kind.
    for (const char* key : {"int", "float", "text"}) EXPECT_TRUE(store->HasKey(key)) << key;
}

TEST_F(PrefsStoreTest, SettingAnotherKindReplacesTheValue) {
    {
        auto store = Open();
        store->SetInt("k", 3);
        store->SetFloat("k", 0.5f);
        store->SetString("k", "now text");
        // The earlier int and float must be gone from the open store, not hidden behind the text.
        EXPECT_EQ(store->GetInt("k", -1), -1);
        EXPECT_EQ(store->GetFloat("k", -1.0f), -1.0f);
        EXPECT_EQ(store->GetString("k"), "now text");
    }
    auto store = Open();
    EXPECT_EQ(store->GetString("k"), "now text");
    EXPECT_EQ(store->GetInt("k", -1), -1);
    store.reset();
    RawDb raw(File());
    // One row remains after three writes, so a key has one row whatever its kind.
    EXPECT_EQ(raw.Rows("SELECT key, kind, value FROM prefs"), std::vector<std::string>{"k|text|now text"});
}

TEST_F(PrefsStoreTest, DeletionsAreWrittenThrough) {
    {
        auto store = Open();
        store->SetInt("a", 1);
        store->SetInt("b", 2);
        store->SetString("c", "3");
        store->DeleteKey("b");
        // Deleting a key that does not exist is allowed and changes nothing.
        store->DeleteKey("never there");
        EXPECT_FALSE(store->HasKey("b"));
        // No Save is called in this test; closing the store at the end of the block must be
        // enough.
        EXPECT_EQ(store->GetInt("b", -1), -1);
    }
    {
        auto store = Open();
        EXPECT_TRUE(store->HasKey("a"));
        EXPECT_FALSE(store->HasKey("b"));
        EXPECT_TRUE(store->HasKey("c"));
        store->DeleteAll();
        EXPECT_FALSE(store->HasKey("a"));
        EXPECT_FALSE(store->HasKey("c"));
        store->SetInt("after", 4);  // the store still works after a wipe
    }
    auto store = Open();
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_FALSE(store->HasKey("c"));
    EXPECT_EQ(store->GetInt("after"), 4);
}

TEST_F(PrefsStoreTest, AwkwardKeysAndValuesAreStoredVerbatim) {
    // Each text serves as a key and as a value. The one with a NUL is given its length, 10,
    // because a string built from a plain literal would stop at the NUL after three characters.
    const std::vector<std::string> texts = {
        "",
        "'",
        "\"",
        "'; DROP TABLE prefs; --",
        "Robert'); DELETE FROM prefs; --",
        "?1 :key @value $x",
        "%s%n",
        "ключ 鍵 🎮 ñ",
        std::string("nul\0inside", 10),
        "\xff\xfe not UTF-8",
        std::string(10000, 'x'),
    };
    LogCapture log;
    {
        auto store = Open();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // Key i holds text i + 1, and the last wraps round to the first, so swapping key and
            // value would be noticed. The prefix "int " keeps the second set of keys apart from
            // the first.
            store->SetString(texts[i], texts[(i + 1) % texts.size()]);
            store->SetInt("int " + texts[i], static_cast<std::int32_t>(i));
        }
        // A default string_view has no data pointer; it must still mean "", never NULL.
        store->SetString("empty view", std::string_view{});
        // This is the same key as texts[0], the empty string, and it already holds texts[1].
        // Writing it again through a null view leaves the check for i = 0 true.
        store->SetString(std::string_view{}, texts[1]);
    }
    auto store = Open();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_TRUE(store->HasKey(texts[i])) << i;
        EXPECT_EQ(store->GetString(texts[i], "missing"), texts[(i + 1) % texts.size()]) << i;
        EXPECT_EQ(store->GetInt("int " + texts[i], -1), static_cast<std::int32_t>(i)) << i;
    }
    EXPECT_EQ(store->GetString("empty view", "missing"), "");
    EXPECT_EQ(store->GetString(std::string_view{}), texts[1]);
    EXPECT_EQ(log.Count(LogType::Error), 0);
}

TEST_F(PrefsStoreTest, TheFileIsPlainSqlThatSupportStaffCanReadAndEdit) {
    {
        auto store = Open();
        store->SetInt("coins", 120);
        store->SetFloat("volume", 0.5f);
        store->SetString("name", "Ann");
    }
    {
        RawDb raw(File());
        // typeof shows that each kind is stored as SQLite's own matching type, so the values make
        // sense to someone reading the table by hand.
        EXPECT_EQ(raw.Rows("SELECT key, kind, typeof(value), value FROM prefs ORDER BY key"),
                  (std::vector<std::string>{"coins|int|integer|120", "name|text|text|Ann",
                                            "volume|float|real|0.5"}));
        EXPECT_EQ(raw.Rows("PRAGMA journal_mode"), std::vector<std::string>{"wal"});
        // The store is closed by now, so the next Open must pick these edits up from the file.
        raw.Exec("UPDATE prefs SET value = 999 WHERE key = 'coins'");
        raw.Exec("INSERT INTO prefs VALUES ('added', 'text', 'by hand')");
    }
    auto store = Open();
    EXPECT_EQ(store->GetInt("coins"), 999);
    EXPECT_EQ(store->GetString("added"), "by hand");
}

TEST_F(PrefsStoreTest, BadRowsAreSkippedWithAnErrorAndTheRestLoads) {
    // Makes the file and its table, and closes them again before the raw rows go in.
    Open()->SetInt("good", 42);
    {
        RawDb raw(File());
        // Written past the store's own setters, each row breaking one rule. 1099511627776 is 2^40,
        // too big for 32 bits; 1e300 is far above the largest float, about 3.4e38; and 3 has no
        // decimal point, so it is stored as an integer and not as a real.
        raw.Exec(
            "INSERT INTO prefs VALUES "
            "('unknown kind', 'bool', 1), "
            "('int as text', 'int', 'seven'), "
            "('int too big', 'int', 1099511627776), "
            "('float as text', 'float', 'x'), "
            "('float as plain integer', 'float', 3), "
            "('float too big', 'float', 1e300), "
            "('text as integer', 'text', 5), "
            "('text as blob', 'text', X'00ff'), "
            "('null value', 'int', NULL), "
            "('null kind', NULL, 1), "
            "(NULL, 'int', 1)");
    }
    LogCapture log;
    auto store = Open();
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_EQ(store->GetInt("good"), 42);
    // One error for each of the eleven rows inserted above.
    EXPECT_EQ(log.Count(LogType::Error), 11);
    EXPECT_TRUE(log.ContainsSubstring("skipped the stored key \"unknown kind\": unknown kind \"bool\""));
    EXPECT_TRUE(log.ContainsSubstring("skipped the stored key \"int as text\": int value stored as TEXT"));
    // Ten names, not eleven: the row with a NULL key has no name to ask for.
    for (const char* key :
         {"unknown kind", "int as text", "int too big", "float as text", "float as plain integer",
          "float too big", "text as integer", "text as blob", "null value", "null kind"})
        EXPECT_FALSE(store->HasKey(key)) << key;
    // Bad rows alone do not condemn the file; it stays in place with its good rows.
    EXPECT_TRUE(AsideFiles().empty());

    // Writing a skipped key replaces the bad row for good.
    store->SetInt("unknown kind", 1);
    store.reset();
    log.Clear();
    store = Open();
    EXPECT_EQ(store->GetInt("unknown kind"), 1);
    // The other ten rows are still bad and still logged, so the check looks for this key alone,
    // not for a silent log.
    EXPECT_FALSE(log.ContainsSubstring("\"unknown kind\""));
}

// make gets the path where the store will look and must leave a damaged file there. It runs before
// the test opens any store of its own.
struct CorruptCase {
    const char* name;
    void (*make)(const fs::path& file);
};

// Fills two pages' worth of bytes with a simple generator, so the garbage is the same in each run.
void Garbage(const fs::path& file) {
    std::string bytes(8192, '\0');
    std::uint32_t x = 12345;
    for (char& c : bytes) {
        x = x * 1103515245u + 12345u;
        // Takes the top byte because the low bits of such a generator repeat quickly. The unsigned
        // multiplication wraps, which C++ defines.
        c = static_cast<char>(x >> 24);
    }
    WriteFile(file, bytes);
    // A write-ahead log left beside the file. It must move with it, or SQLite could find it next
    // to the fresh database.
    WriteFile(fs::path(file.string() + "-wal"), "stale wal of the garbage file");
}

void NotSqlite(const fs::path& file) {
    WriteFile(file, "coins=120\nname=Ann\n");
}

void TruncatedHeader(const fs::path& file) {
    { PrefsStore(file.parent_path()).SetInt("a", 1); }
    // An SQLite header is 100 bytes, so 50 leaves a file that starts correctly and then breaks
    // off. The store above has closed by now, so its value is in the main file and not in a log.
    WriteFile(file, ReadFile(file).substr(0, 50));
}

// A sound SQLite database whose prefs table has other columns, so the fault shows in the schema
// and not in the bytes.
void WrongShape(const fs::path& file) {
    RawDb raw(file);
    raw.Exec("CREATE TABLE prefs(name TEXT, data BLOB)");
    raw.Exec("INSERT INTO prefs VALUES ('a', 'b')");
}

// The view offers the right three column names, so a check of names alone would accept it, yet
// rows cannot be inserted into it.
void PrefsIsAView(const fs::path& file) {
    RawDb raw(file);
    raw.Exec("CREATE VIEW prefs AS SELECT 'a' AS key, 'int' AS kind, 1 AS value");
}

void DamagedPages(const fs::path& file) {
    {
        PrefsStore store(file.parent_path());
        // 500 values of 100 bytes make over 50,000 bytes, well past the three pages of 4096 needed
        // below.
        for (int i = 0; i < 500; ++i) store.SetString(Numbered("key ", i), std::string(100, 'v'));
    }
    std::string bytes = ReadFile(file);
    ASSERT_GT(bytes.size(), 3u * 4096u);
    // Overwrites bytes 4096 to 12287, pages 2 and 3. Page 1, with the header and the schema, stays
    // whole, so the file still opens as a database.
    for (std::size_t i = 4096; i < 3 * 4096; ++i) bytes[i] = static_cast<char>(0xA5);
    WriteFile(file, bytes);
}

// Only the key index is hit: reading every row still works, so only the integrity check sees it.
void DamagedIndex(const fs::path& file) {
    {
        PrefsStore store(file.parent_path());
        for (int i = 0; i < 500; ++i) store.SetString(Numbered("key ", i), std::string(100, 'v'));
    }
    std::vector<std::string> root;
    {
        RawDb raw(file);
        // The schema table tells at which page the index starts, so the damage does not depend on
        // how SQLite laid out the file.
        root = raw.Rows("SELECT rootpage FROM sqlite_schema WHERE type = 'index' AND tbl_name = 'prefs'");
    }
    ASSERT_EQ(root.size(), 1u);
    std::size_t page = std::stoul(root[0]);
    std::string bytes = ReadFile(file);
    ASSERT_GE(bytes.size(), page * 4096);
    // Pages count from 1, so page 3 would be bytes 8192 to 12287. The first 8 bytes are kept: they
    // include the page's type, so it still passes for an index page.
    for (std::size_t i = (page - 1) * 4096 + 8; i < page * 4096; ++i) bytes[i] = static_cast<char>(0xA5);
    WriteFile(file, bytes);
}

// Gives each way of damaging the file the same fixture, with a new directory for each case.
class CorruptFileTest : public PrefsStoreTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptFileTest, IsMovedAsideAndAFreshStoreStarts) {
    GetParam().make(File());
    // Taken after the damage and before Open, which moves the file away.
    std::string original = ReadFile(File());
    bool hadWal = fs::exists(File().string() + "-wal");

    LogCapture log;
    {
        auto store = Open();
        EXPECT_TRUE(store->IsPersistent());
        EXPECT_TRUE(log.ContainsSubstring("is unreadable"));
        EXPECT_TRUE(log.ContainsSubstring("moved it aside to"));
        // One error for the whole recovery, however the file was damaged.
        EXPECT_EQ(log.Count(LogType::Error), 1);
        // Some cases had a key "a" in the old file; nothing of it may show in the fresh store.
        EXPECT_FALSE(store->HasKey("a"));
        store->SetInt("fresh", 5);
    }
    auto aside = AsideFiles();
    // Stops here if the count is wrong, since aside[0] is read next.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(ReadFile(aside[0]) == original);  // not EXPECT_EQ: it would print whole files
    if (hadWal) {
        EXPECT_EQ(ReadFile(aside[0].string() + "-wal"), "stale wal of the garbage file");
    }

    log.Clear();
    auto store = Open();
    EXPECT_EQ(store->GetInt("fresh"), 5);
    // The second open finds the fresh file and has nothing to complain about.
    EXPECT_EQ(log.Count(LogType::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CorruptFileTest,
    ::testing::Values(CorruptCase{"Garbage", Garbage}, CorruptCase{"NotSqlite", NotSqlite},
                      CorruptCase{"TruncatedHeader", TruncatedHeader}, CorruptCase{"WrongShape", WrongShape},
                      CorruptCase{"PrefsIsAView", PrefsIsAView}, CorruptCase{"DamagedPages", DamagedPages},
                      CorruptCase{"DamagedIndex", DamagedIndex}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsStoreTest, RepeatedCorruptionKeepsEveryEarlierCopy) {
    for (int i = 0; i < 3; ++i) {
        // Overwrites the fresh store left by the previous round, which closed at the end of that
        // round.
        NotSqlite(File());
        LogCapture log;
        auto store = Open();
        EXPECT_TRUE(log.ContainsSubstring("moved it aside to"));
    }
    // Each copy needs its own name; a fixed one would leave one file instead of three.
    EXPECT_EQ(AsideFiles().size(), 3u);
}

TEST_F(PrefsStoreTest, AnEmptyFileIsReplacedWithALoggedError) {
    // SQLite takes a file of zero bytes for a valid empty database and would open it without an
    // error, so the store has to notice this itself.
    WriteFile(File(), "");
    LogCapture log;
    {
        auto store = Open();
        EXPECT_TRUE(store->IsPersistent());
        EXPECT_EQ(log.Count(LogType::Error), 1);
        EXPECT_TRUE(
            log.ContainsSubstring("is empty (zero bytes, no journal); replaced it with a fresh store"));
        // There was nothing in the file to keep, so no copy is made.
        EXPECT_TRUE(AsideFiles().empty());
        store->SetInt("k", 1);
    }
    log.Clear();
    EXPECT_EQ(Open()->GetInt("k"), 1);
    EXPECT_EQ(log.Count(LogType::Error), 0);
}

TEST_F(PrefsStoreTest, ANewStoreIsNeverAnEmptyFile) {
    { auto store = Open(); }
    EXPECT_GT(fs::file_size(File()), 0u);
    // The name with .new must not be left behind once the store is made.
    EXPECT_FALSE(fs::exists(File().string() + ".new"));
}

TEST_F(PrefsStoreTest, ABatchIsReadAtOnceAndCommittedByTheOutermostEnd) {
    auto store = Open();
    store->SetInt("before", 1);
    store->BeginBatch();
    store->SetInt("Level", 6);
    store->BeginBatch();  // a nested scope joins the outer one
    store->DeleteKey("before");
    store->SetFloat("Cash", 2.5f);
    store->EndBatch();
    // The store reads its own unfinished batch, deletions included.
    EXPECT_EQ(store->GetInt("Level"), 6);
    EXPECT_FALSE(store->HasKey("before"));
    {
        // Another connection still sees the state before the batch.
        RawDb raw(File());
        EXPECT_EQ(raw.Rows("SELECT key FROM prefs ORDER BY key"), std::vector<std::string>{"before"});
    }
    // The second of two ends, matching the first BeginBatch, is the one that commits.
    store->EndBatch();
    RawDb raw(File());
    EXPECT_EQ(raw.Rows("SELECT key, value FROM prefs ORDER BY key"),
              (std::vector<std::string>{"Cash|2.5", "Level|6"}));
}

TEST_F(PrefsStoreTest, AnUnendedBatchIsLostWholeWhenTheStoreCloses) {
    {
        auto store = Open();
        store->SetInt("kept", 1);
        // Never ended: leaving the block closes the store with the batch open, and both writes
        // must go. "kept" was committed before it began.
        store->BeginBatch();
        store->SetInt("a", 1);
        store->SetInt("b", 2);
    }
    auto store = Open();
    EXPECT_EQ(store->GetInt("kept"), 1);
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_FALSE(store->HasKey("b"));
}

TEST_F(PrefsStoreTest, AnUnmatchedEndBatchIsLoggedAndHarmless) {
    auto store = Open();
    LogCapture log;
    store->EndBatch();
    EXPECT_TRUE(log.Contains("PlayerPrefs: EndBatch without BeginBatch"));
    // The stray end must not upset the count of open batches: this write is committed by itself,
    // so the other connection sees it at once.
    store->SetInt("k", 1);
    RawDb raw(File());
    EXPECT_EQ(raw.Rows("SELECT key FROM prefs"), std::vector<std::string>{"k"});
}

TEST_F(PrefsStoreTest, ADirectoryThatCannotBeMadeKeepsValuesInMemory) {
    // A plain file stands where a directory would have to be made, so creating the path must fail.
    WriteFile(dir.path() / "plain file", "x");
    LogCapture log;
    PrefsStore store(dir.path() / "plain file" / "prefs");
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_TRUE(log.ContainsSubstring("values are kept in memory only"));
    store.SetInt("k", 3);
    // The fallback has to set, delete and read like a store with a file.
    store.SetString("s", "t");
    store.DeleteKey("s");
    EXPECT_EQ(store.GetInt("k"), 3);
    EXPECT_FALSE(store.HasKey("s"));
}

TEST_F(PrefsStoreTest, TheInMemoryStoreWorksWithoutAFile) {
    LogCapture log;
    // Built without a path, it is meant to have no file, so this is not an error, unlike a
    // directory that cannot be made.
    PrefsStore store;
    EXPECT_FALSE(store.IsPersistent());
    store.SetFloat("f", 1.25f);
    EXPECT_EQ(store.GetFloat("f"), 1.25f);
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("f"));
    EXPECT_EQ(log.Count(LogType::Error), 0);
    // No store was opened on the directory, so anything found here was written unasked.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST_F(PrefsStoreTest, CallsFromAnotherThreadAreSerialized) {
    constexpr int kPerThread = 200;
    {
        auto store = Open();
        // Both threads use this on one store with different prefixes, so they compete for the
        // store but never for a key.
        auto write = [&store](const std::string& prefix) {
            for (int i = 0; i < kPerThread; ++i) {
                store->SetInt(prefix + std::to_string(i), i);
                // i / 2 is never above i, so the key read is one this thread has already written.
                store->GetInt(prefix + std::to_string(i / 2));
            }
        };
        std::thread other(write, "other ");
        write("main ");
        // Must come before the block ends, or the store would be destroyed while the thread still
        // uses it.
        other.join();
    }
    auto store = Open();
    for (int i = 0; i < kPerThread; ++i) {
        // The default is -1 because 0 is a real value here, and a lost first write would otherwise
        // pass.
        EXPECT_EQ(store->GetInt(Numbered("main ", i), -1), i);
        EXPECT_EQ(store->GetInt(Numbered("other ", i), -1), i);
    }
}

}  // namespace
}  // namespace engine
