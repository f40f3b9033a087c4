/*
 * Keeps typed key-value pairs in a map and mirrors each change into an SQLite table. Opening
 * checks the file, loads its rows into the map and prepares the write statements; from then on
 * reads use the map alone. A write goes to the database first and then to the map, under one
 * mutex, and the map takes the change even if the database refuses it. A file that cannot be used
 * is moved aside once and replaced, and if that fails too the connection stays null and the store
 * lives in memory. Errors during use are gathered under the lock and logged after it is released.
 */
#include "engine/prefs/prefs_store.h"

#include <sqlite3.h>

#include <bit>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <variant>
#include <vector>

#include "engine/core/debug.h"
#include "engine/core/log_text.h"

namespace engine {
namespace {

using Value = std::variant<std::int32_t, float, std::string>;

// sqlite3_close refuses to close while a statement is still alive and would leave the connection
// open, so the statements must go first.
struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// The statements are declared after the connection so they are finalized before it closes.
struct Connection {
    // Null, like the three statements, while the store is in memory only; writers test their
    // statement's pointer to decide whether to touch the file.
    Db db;
    Stmt upsert;
    Stmt remove;
    Stmt removeAll;
};

// The value column has no declared type, so SQLite converts nothing: a float 1.0 stays REAL and a
// NaN's bits stay INTEGER, which LoadRow relies on to tell them apart.
constexpr const char* kCreateTable = "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT, value)";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM prefs";
constexpr const char* kSelectAll = "SELECT key, kind, value FROM prefs";

// Keys come from outside when they are read back; keep log lines bounded.
std::string Quoted(std::string_view key) {
    return LogText::Quote(key);
}

// An empty string_view may carry a null pointer, which SQLite would bind as NULL rather than "".
const char* DataOrEmpty(std::string_view text) {
    return text.data() ? text.data() : "";
}

// The text must be fetched before the size, because fetching may convert the value and the size is
// that of the converted text. The view points into the statement and dies at its next step, reset
// or finalize; NULL gives an empty view.
std::string_view ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    int size = sqlite3_column_bytes(stmt, column);
    if (!text) return {};
    return {text, static_cast<std::size_t>(size)};
}

const char* TypeName(int type) {
    switch (type) {
        case SQLITE_INTEGER:
            return "INTEGER";
        case SQLITE_FLOAT:
            return "REAL";
        case SQLITE_TEXT:
            return "TEXT";
        case SQLITE_BLOB:
            return "BLOB";
        default:
            return "NULL";
    }
}

// Returned inside an optional throughout the opening code, where an empty optional means success.
struct OpenFailure {
    std::string reason;
    bool busy = false;  // another connection holds the file; it is not ours to move aside
};

// One attempt at opening a file. It fills the caller's connection, map and error list as it goes,
// so a failed attempt can leave them partly filled and the caller must reset them before trying
// again.
class Opener {
public:
    Opener(const std::filesystem::path& file, Connection& connection,
           std::map<std::string, Value, std::less<>>& values, std::vector<std::string>& rowErrors)
        : file(file), connection(connection), values(values), rowErrors(rowErrors) {}

    std::optional<OpenFailure> Run() {
        if (auto failure = CheckHeader()) return failure;
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // Owned before the result is tested: a failed open usually still hands back a handle,
        // which must be closed and which holds the error message for Fail.
        connection.db.reset(raw);
        if (rc != SQLITE_OK) return Fail(rc, "cannot open");
        sqlite3* db = connection.db.get();
        // SQLite can fall back to a read-only connection when the file is write-protected and
        // still report success, so this has to be asked separately.
        if (sqlite3_db_readonly(db, "main") == 1) return OpenFailure{"the file is read-only"};
        // A lock held by another connection is waited for up to two seconds before a statement
        // gives up with a busy error.
        sqlite3_busy_timeout(db, 2000);

        // Everything is checked before the first write, so a file moved aside is the file we found.
        std::string check;
        // A sound file answers with the single row "ok"; otherwise the first row describes the
        // first problem and becomes part of the reason.
        if (auto failure = Query("PRAGMA quick_check", &check)) return failure;
        if (check != "ok") return OpenFailure{"integrity check failed: " + check};
        bool hasTable = false;
        if (auto failure = CheckTable(hasTable)) return failure;

        std::string mode;
        if (auto failure = Query("PRAGMA journal_mode=WAL", &mode)) return failure;
        if (mode != "wal") return OpenFailure{"cannot use a WAL journal (journal mode is \"" + mode + "\")"};
        // With a WAL, NORMAL syncs at checkpoints rather than at each commit. Killing the process
        // loses no committed write; a power cut may lose the latest ones but does not corrupt the
        // file.
        if (auto failure = Query("PRAGMA synchronous=NORMAL", nullptr)) return failure;
        if (!hasTable) {
            if (auto failure = Query(kCreateTable, nullptr)) return failure;
        }

        // Preparing resolves table names, so these come after the table is known to exist.
        if (auto failure = Prepare(kUpsert, connection.upsert)) return failure;
        if (auto failure = Prepare(kDelete, connection.remove)) return failure;
        if (auto failure = Prepare(kDeleteAll, connection.removeAll)) return failure;
        return Load();
    }

private:
    std::optional<OpenFailure> Fail(int rc, std::string_view what) {
        const char* message = connection.db ? sqlite3_errmsg(connection.db.get()) : sqlite3_errstr(rc);
        // The low byte of an extended result code is its primary code: 517 (busy, stale snapshot)
        // & 0xff gives 5, SQLITE_BUSY.
        int primary = rc & 0xff;
        return OpenFailure{std::string(what) + ": " + message,
                           primary == SQLITE_BUSY || primary == SQLITE_LOCKED};
    }

    std::optional<OpenFailure> Prepare(const char* sql, Stmt& out) {
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v3(connection.db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        out.reset(raw);
        if (rc != SQLITE_OK) return Fail(rc, "cannot prepare a statement");
        return std::nullopt;
    }

    // Runs a statement of constant text; `firstText` receives the first row's first column.
    std::optional<OpenFailure> Query(const char* sql, std::string* firstText) {
        Stmt stmt;
        if (auto failure = Prepare(sql, stmt)) return failure;
        int rc;
        bool first = true;
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            if (first && firstText) *firstText = std::string(ColumnText(stmt.get(), 0));
            first = false;
        }
        if (rc != SQLITE_DONE) return Fail(rc, sql);
        return std::nullopt;
    }

    // Left to SQLite, a foreign file's bytes may be taken for a WAL header and its -wal reset;
    // recognising it first keeps the evidence intact. Any non-empty database is at least one page.
    std::optional<OpenFailure> CheckHeader() {
        std::error_code ec;
        // A missing or empty file passes, since SQLite will make a database of it; so does
        // anything that is not a regular file, which is left for the open itself to judge.
        if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
        auto size = std::filesystem::file_size(file, ec);
        if (ec || size == 0) return std::nullopt;
        static constexpr char kMagic[] = "SQLite format 3";  // with its terminating NUL: 16 bytes
        char header[sizeof kMagic] = {};
        std::ifstream in(file, std::ios::binary);
        in.read(header, sizeof header);
        // 512 bytes is SQLite's smallest page, so a 100-byte file is turned down even if its first
        // 16 bytes match.
        if (size < 512 || !in || std::memcmp(header, kMagic, sizeof kMagic) != 0)
            return OpenFailure{"not an SQLite database"};
        return std::nullopt;
    }

    std::optional<OpenFailure> CheckTable(bool& exists) {
        Stmt stmt;
        // SQLite compares table names without regard to case, so a table called "Prefs" would
        // clash with ours and has to be found here too.
        if (auto failure = Prepare("SELECT type FROM sqlite_schema WHERE lower(name) = 'prefs'", stmt))
            return failure;
        int rc = sqlite3_step(stmt.get());
        exists = rc == SQLITE_ROW;
        if (rc == SQLITE_DONE) return std::nullopt;
        if (rc != SQLITE_ROW) return Fail(rc, "cannot read the schema");
        if (ColumnText(stmt.get(), 0) != "table") return OpenFailure{"\"prefs\" is not a table"};
        stmt.reset();

        // cid, name, type, notnull, dflt_value, pk
        if (auto failure = Prepare("PRAGMA table_info(prefs)", stmt)) return failure;
        static constexpr std::string_view kColumns[] = {"key", "kind", "value"};
        int count = 0;
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            std::string_view name = ColumnText(stmt.get(), 1);
            bool primary = sqlite3_column_int(stmt.get(), 5) != 0;
            // The count is tested first so a fourth column cannot index past kColumns. Row 0 must
            // be "key" and in the primary key, rows 1 and 2 "kind" and "value" and outside it;
            // declared types are not compared.
            if (count >= 3 || name != kColumns[count] || primary != (count == 0))
                return OpenFailure{"the prefs table has another shape"};
            ++count;
        }
        if (rc != SQLITE_DONE) return Fail(rc, "cannot read the prefs table's shape");
        if (count != 3) return OpenFailure{"the prefs table has another shape"};
        return std::nullopt;
    }

    // A bad row is noted and passed over, while an error from SQLite itself fails the whole open.
    std::optional<OpenFailure> Load() {
        Stmt stmt;
        if (auto failure = Prepare(kSelectAll, stmt)) return failure;
        int rc;
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) LoadRow(stmt.get());
        if (rc != SQLITE_DONE) return Fail(rc, "cannot read the stored values");
        return std::nullopt;
    }

    void LoadRow(sqlite3_stmt* stmt) {
        // SQLite allows NULL in a TEXT primary key, and a blob is not converted to text, so the
        // key's type cannot be taken for granted.
        if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT) {
            rowErrors.push_back(std::string("PlayerPrefs: skipped a stored row whose key is ") +
                                TypeName(sqlite3_column_type(stmt, 0)));
            return;
        }
        std::string key(ColumnText(stmt, 0));
        std::string kind(ColumnText(stmt, 1));
        // Asked before the value is read, because reading a column as another type can make its
        // reported type meaningless.
        int type = sqlite3_column_type(stmt, 2);
        // Skipping leaves the row in the file: the key looks absent to readers until a later write
        // of the same key replaces the row.
        auto skip = [&](std::string_view why) {
            rowErrors.push_back("PlayerPrefs: skipped the stored key " + Quoted(key) + ": " +
                                std::string(why));
        };
        auto wrongType = [&] { skip(kind + " value stored as " + TypeName(type)); };

        if (kind == "int") {
            if (type != SQLITE_INTEGER) return wrongType();
            sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
            // The column holds 64 bits, so 2147483648 can be stored there but is one too large for
            // the map's type.
            if (v < INT32_MIN || v > INT32_MAX)
                return skip("the int " + std::to_string(v) + " is out of range");
            values.insert_or_assign(std::move(key), static_cast<std::int32_t>(v));
        } else if (kind == "float") {
            if (type == SQLITE_FLOAT) {
                double v = sqlite3_column_double(stmt, 2);
                // A finite double such as 1e39 does not fit a float, and casting it would be
                // undefined behaviour. Infinities pass and convert exactly.
                if (std::isfinite(v) && std::fabs(v) > FLT_MAX) return skip("the float is out of range");
                values.insert_or_assign(std::move(key), static_cast<float>(v));
            } else if (type == SQLITE_INTEGER) {
                // Only a NaN is stored by its bits; any other integer is not something we wrote.
                sqlite3_int64 bits = sqlite3_column_int64(stmt, 2);
                float v = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
                // 2143289344 is 0x7fc00000, a NaN, and is accepted; 1 is the bits of a tiny
                // ordinary float and is refused. The range test catches integers whose upper half
                // the cast above dropped.
                if (bits < 0 || bits > UINT32_MAX || !std::isnan(v)) return wrongType();
                values.insert_or_assign(std::move(key), v);
            } else {
                return wrongType();
            }
        } else if (kind == "text") {
            if (type != SQLITE_TEXT) return wrongType();
            values.insert_or_assign(std::move(key), std::string(ColumnText(stmt, 2)));
        } else {
            skip("unknown kind " + Quoted(kind));
        }
    }

    // These refer to the caller's objects, which must outlive the Opener.
    const std::filesystem::path& file;
    Connection& connection;
    std::map<std::string, Value, std::less<>>& values;
    std::vector<std::string>& rowErrors;
};

// Appending with += adds characters to the file name, giving "prefs.sqlite-wal", where / would add
// a path component.
std::filesystem::path WithSuffix(const std::filesystem::path& file, std::string_view suffix) {
    std::filesystem::path out = file;
    out += std::string(suffix);
    return out;
}

// SQLite finds these side files by the database's name, so they must be moved or removed together
// with it.
constexpr std::string_view kCompanions[] = {"-wal", "-shm", "-journal"};

// Looks at a link itself rather than its target, so a dangling link counts as existing. An error
// other than "not found" also reads as false.
bool Exists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found && !ec;
}

// Renames the file and its companions to a name no earlier move used; empty result on failure.
std::filesystem::path MoveAside(const std::filesystem::path& file, std::string& error) {
    auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::filesystem::path base = WithSuffix(file, ".corrupt-" + std::to_string(seconds));
    std::filesystem::path aside = base;
    // A rename may replace an existing file, so the name must be free. A stray WAL under the new
    // name would attach itself to the moved file, so that is checked as well.
    for (int n = 2; Exists(aside) || Exists(WithSuffix(aside, "-wal")); ++n) {
        if (n > 1000) {
            error = "no free name to move it to";
            return {};
        }
        // Built from base, not from the last try, so the names run "-2", "-3" and do not pile up
        // as "-2-3".
        aside = WithSuffix(WithSuffix(base, "-"), std::to_string(n));
    }
    std::error_code ec;
    // The main file goes first: if it cannot be moved, its companions are still in place beside
    // it.
    std::filesystem::rename(file, aside, ec);
    if (ec) {
        error = ec.message();
        return {};
    }
    // A leftover WAL would be replayed onto the fresh file, so it goes too, or is removed.
    for (std::string_view suffix : kCompanions) {
        std::filesystem::path companion = WithSuffix(file, suffix);
        if (!Exists(companion)) continue;
        std::filesystem::rename(companion, WithSuffix(aside, suffix), ec);
        if (ec) std::filesystem::remove(companion, ec);
    }
    return aside;
}

// A missing file, a directory or a failed size query all give false, so callers act on a file
// known to hold zero bytes.
bool EmptyRegularFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    return std::filesystem::file_size(path, ec) == 0 && !ec;
}

void RemoveWithCompanions(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    for (std::string_view suffix : kCompanions) std::filesystem::remove(WithSuffix(file, suffix), ec);
}

// Makes a complete empty store under a temporary name and renames it into place, so a kill while
// it is made never leaves a zero-length file that would read as a lost store. On any failure the
// caller's open makes the file directly.
void CreateFresh(const std::filesystem::path& file) {
    const std::filesystem::path temporary = WithSuffix(file, ".new");
    // A kill during an earlier attempt may have left a finished table here, which would make
    // CREATE TABLE fail.
    RemoveWithCompanions(temporary);
    bool made = false;
    {
        sqlite3* raw = nullptr;
        int rc =
            sqlite3_open_v2(temporary.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        Db db(raw);
        if (rc == SQLITE_OK) {
            std::string sql = std::string("PRAGMA journal_mode=WAL; ") + kCreateTable;
            made = sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        }
        // Closing the only connection checkpoints the WAL into the file and removes it.
    }
    std::error_code ec;
    // A WAL that is still there means the close did not fold it in, so the main file alone might
    // lack the table and is not put in place.
    if (made && !Exists(WithSuffix(temporary, "-wal"))) std::filesystem::rename(temporary, file, ec);
    if (!made || ec) RemoveWithCompanions(temporary);
}

}  // namespace

// The mutex guards the map, the connection and the batch fields. The file path is set during
// construction and not changed afterwards, and Open runs without the lock because the constructor
// calls it before anyone else can see the store.
struct PrefsStore::Impl {
    std::filesystem::path file;
    mutable std::mutex mutex;
    std::map<std::string, Value, std::less<>> values;
    Connection connection;
    // Belongs to the store, not to a thread: writes made by other threads while a batch is open
    // join its transaction.
    int batchDepth = 0;
    // True from a successful BEGIN until the outermost EndBatch; it stays false for a store in
    // memory or when BEGIN failed.
    bool transactionOpen = false;

    // Returns the error to log, empty on success.
    std::string Step(sqlite3_stmt* stmt, std::string_view what) {
        int rc = sqlite3_step(stmt);
        std::string error;
        if (rc != SQLITE_DONE)
            error = "PlayerPrefs: could not save " + std::string(what) + " to " + file.string() + " (" +
                    sqlite3_errmsg(connection.db.get()) + "); the change is kept for this session only";
        // A statement must be reset before it can be bound again. Clearing then drops the pointers
        // to the caller's text, which SQLite was told not to copy.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return error;
    }

    // A missing key and a key of another type both give nullptr, so GetFloat on a stored int
    // returns the default. The pointer holds only while the mutex is held.
    template <typename T>
    const T* Find(std::string_view key) const {
        auto it = values.find(key);
        return it == values.end() ? nullptr : std::get_if<T>(&it->second);
    }

    void Put(std::string_view key, Value value) {
        std::string error;
        {
            std::lock_guard lock(mutex);
            // The statement runs before the map takes the value, because the binding points into
            // value's text and moving it first would leave that empty. Holding the lock over both
            // keeps file and map in the same order of writes.
            if (sqlite3_stmt* stmt = connection.upsert.get()) error = BindAndStep(stmt, key, value);
            auto it = values.find(key);
            if (it != values.end())
                it->second = std::move(value);
            else
                values.emplace(std::string(key), std::move(value));
        }
        if (!error.empty()) Debug::LogError(error);
    }

    std::string BindAndStep(sqlite3_stmt* stmt, std::string_view key, const Value& value) {
        // SQLite takes lengths as int here, so a longer key cannot be passed. It still goes into
        // the map for this session.
        if (key.size() > INT_MAX) return "PlayerPrefs: the key is too long to save";
        sqlite3_bind_text(stmt, 1, DataOrEmpty(key), static_cast<int>(key.size()), SQLITE_STATIC);
        // The kind names and storage classes bound here must match what LoadRow accepts, or values
        // would be skipped at the next open.
        if (auto* i = std::get_if<std::int32_t>(&value)) {
            sqlite3_bind_text(stmt, 2, "int", -1, SQLITE_STATIC);
            sqlite3_bind_int64(stmt, 3, *i);
        } else if (auto* f = std::get_if<float>(&value)) {
            sqlite3_bind_text(stmt, 2, "float", -1, SQLITE_STATIC);
            // SQLite stores a NaN as NULL, so a NaN keeps its bits as an integer instead.
            if (std::isnan(*f))
                sqlite3_bind_int64(stmt, 3, std::bit_cast<std::uint32_t>(*f));
            else
                sqlite3_bind_double(stmt, 3, static_cast<double>(*f));
        } else {
            const auto& text = std::get<std::string>(value);
            if (text.size() > INT_MAX) {
                // Step, which normally clears the bindings, is not reached on this path, and the
                // key is already bound.
                sqlite3_clear_bindings(stmt);
                return "PlayerPrefs: the text for " + Quoted(key) + " is too long to save";
            }
            sqlite3_bind_text(stmt, 2, "text", -1, SQLITE_STATIC);
            sqlite3_bind_text(stmt, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        }
        return Step(stmt, Quoted(key));
    }

    // Opens the file, moving an unusable one aside once; leaves the store in memory when that fails.
    void Open() {
        // With a WAL beside it an empty file is a store whose pages have not been checkpointed yet.
        if (EmptyRegularFile(file) && !Exists(WithSuffix(file, "-wal")) &&
            !Exists(WithSuffix(file, "-journal"))) {
            Debug::LogError("PlayerPrefs: " + file.string() +
                            " is empty (zero bytes, no journal); replaced it with a fresh store");
            // Once it is gone, the next test finds no file and builds a fresh one.
            RemoveWithCompanions(file);
        }
        if (!Exists(file)) CreateFresh(file);
        std::vector<std::string> rowErrors;
        std::optional<OpenFailure> failure = Opener(file, connection, values, rowErrors).Run();
        // A busy file belongs to someone else at the moment and stays put, and with no file there
        // is nothing to move; both cases fall through to memory only.
        if (failure && !failure->busy && Exists(file)) {
            // Closes the connection before the file is renamed and drops rows already loaded from
            // it.
            Reset();
            std::string moveError;
            std::filesystem::path aside = MoveAside(file, moveError);
            if (aside.empty()) {
                Debug::LogError("PlayerPrefs: " + file.string() + " is unreadable (" + failure->reason +
                                ") and could not be moved aside (" + moveError +
                                "); values are kept in memory only");
                return;
            }
            Debug::LogError("PlayerPrefs: " + file.string() + " is unreadable (" + failure->reason +
                            "); moved it aside to " + aside.string() + " and started a fresh store");
            // These errors described rows of the file just moved away.
            rowErrors.clear();
            // The second attempt lets SQLite create the file and Run create the table. If it fails
            // too, nothing more is moved.
            failure = Opener(file, connection, values, rowErrors).Run();
        }
        if (failure) {
            Reset();
            Debug::LogError("PlayerPrefs: cannot use " + file.string() + " (" + failure->reason +
                            "); values are kept in memory only");
            return;
        }
        for (const std::string& error : rowErrors) Debug::LogError(error);
    }

    // Returns to the in-memory state: with null statements, later writes change the map alone.
    void Reset() {
        // Statements first: a connection with live statements refuses to close.
        connection.upsert.reset();
        connection.remove.reset();
        connection.removeAll.reset();
        connection.db.reset();
        values.clear();
    }
};

// With no path and no connection, this store works from the map and nothing outlives it.
PrefsStore::PrefsStore() : impl(std::make_unique<Impl>()) {}

PrefsStore::PrefsStore(const std::filesystem::path& directory) : impl(std::make_unique<Impl>()) {
    // Set before anything can fail, so log messages and FilePath have it even when the store ends
    // up in memory.
    impl->file = directory / kFileName;
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    if (ec) {
        Debug::LogError("PlayerPrefs: cannot create the directory " + directory.string() + " (" +
                        ec.message() + "); values are kept in memory only");
        return;
    }
    impl->Open();
}

// Defined here because destroying the unique_ptr needs the complete Impl.
PrefsStore::~PrefsStore() = default;

std::int32_t PrefsStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    std::lock_guard lock(impl->mutex);
    const auto* v = impl->Find<std::int32_t>(key);
    return v ? *v : defaultValue;
}

float PrefsStore::GetFloat(std::string_view key, float defaultValue) const {
    std::lock_guard lock(impl->mutex);
    const auto* v = impl->Find<float>(key);
    return v ? *v : defaultValue;
}

// The copy is made under the lock, so the result stays valid whatever other threads write next.
std::string PrefsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    std::lock_guard lock(impl->mutex);
    const auto* v = impl->Find<std::string>(key);
    return v ? *v : std::string(defaultValue);
}

void PrefsStore::SetInt(std::string_view key, std::int32_t value) {
    impl->Put(key, value);
}
void PrefsStore::SetFloat(std::string_view key, float value) {
    impl->Put(key, value);
}
void PrefsStore::SetString(std::string_view key, std::string_view value) {
    // The explicit string is needed: a string_view does not convert to one implicitly, so the
    // variant would not take it.
    impl->Put(key, std::string(value));
}

// True for a value of whatever type, so a key can exist and GetInt still return its default.
bool PrefsStore::HasKey(std::string_view key) const {
    std::lock_guard lock(impl->mutex);
    return impl->values.find(key) != impl->values.end();
}

void PrefsStore::DeleteKey(std::string_view key) {
    std::string error;
    {
        std::lock_guard lock(impl->mutex);
        // A key over INT_MAX was never written to the file, so dropping it from the map is enough.
        if (sqlite3_stmt* stmt = impl->connection.remove.get(); stmt && key.size() <= INT_MAX) {
            sqlite3_bind_text(stmt, 1, DataOrEmpty(key), static_cast<int>(key.size()), SQLITE_STATIC);
            error = impl->Step(stmt, "the deletion of " + Quoted(key));
        }
        auto it = impl->values.find(key);
        if (it != impl->values.end()) impl->values.erase(it);
    }
    if (!error.empty()) Debug::LogError(error);
}

void PrefsStore::DeleteAll() {
    std::string error;
    {
        std::lock_guard lock(impl->mutex);
        // This also removes rows that loading skipped, which the map does not know about.
        if (sqlite3_stmt* stmt = impl->connection.removeAll.get())
            error = impl->Step(stmt, "the deletion of all keys");
        impl->values.clear();
    }
    if (!error.empty()) Debug::LogError(error);
}

// Nothing is buffered: outside a batch each write commits as its statement runs, and inside one
// the commit waits for the outermost EndBatch, which this call does not bring forward.
void PrefsStore::Save() {}

void PrefsStore::BeginBatch() {
    std::string error;
    {
        std::lock_guard lock(impl->mutex);
        sqlite3* db = impl->connection.db.get();
        // The depth rises even without a database, so each EndBatch finds its match. The first
        // call sees 0 and goes on; a nested one sees 1 and returns.
        if (impl->batchDepth++ > 0 || !db) return;
        // IMMEDIATE takes the write lock now, so a conflict with another connection shows here and
        // not halfway through the batch.
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK)
            impl->transactionOpen = true;
        else
            error = "PlayerPrefs: could not start a batch in " + impl->file.string() + " (" +
                    sqlite3_errmsg(db) + "); its writes are saved one by one";
    }
    if (!error.empty()) Debug::LogError(error);
}

void PrefsStore::EndBatch() {
    std::string error;
    {
        std::lock_guard lock(impl->mutex);
        if (impl->batchDepth == 0) {
            // With two nested batches the inner end takes the depth from 2 to 1 and does nothing;
            // the outer one takes it to 0 and commits.
            error = "PlayerPrefs: EndBatch without BeginBatch";
        } else if (--impl->batchDepth == 0 && impl->transactionOpen) {
            impl->transactionOpen = false;
            sqlite3* db = impl->connection.db.get();
            // A failed write may have made SQLite roll the transaction back already.
            if (sqlite3_get_autocommit(db)) {
                error = "PlayerPrefs: a batch in " + impl->file.string() +
                        " was rolled back after a failed write; its changes are kept for this session only";
            } else if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
                error = "PlayerPrefs: could not save a batch to " + impl->file.string() + " (" +
                        sqlite3_errmsg(db) + "); its changes are kept for this session only";
                // A failed COMMIT can leave the transaction open, and later single writes would
                // then join it unsaved. The message is read first because this call replaces it.
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            }
        }
    }
    if (!error.empty()) Debug::LogError(error);
}

// Tells whether a database is open, not whether each write so far reached it.
bool PrefsStore::IsPersistent() const {
    std::lock_guard lock(impl->mutex);
    return impl->connection.db != nullptr;
}

// Needs no lock because the path does not change after construction. The reference lasts as long
// as the store.
const std::filesystem::path& PrefsStore::FilePath() const {
    return impl->file;
}

}  // namespace engine
