#pragma once
// The key-value preference store: ints, floats and texts under text keys, written through to one
// SQLite file, `prefs.sqlite`, in the directory it is given.
//
// Every set and delete is its own committed transaction before the call returns (WAL journal,
// synchronous=NORMAL: the commit has reached the kernel, so a process killed at any instant keeps it,
// and the WAL never leaves a half-written database behind). Reads come from an in-memory copy loaded
// at open; the file is the truth on the next open.
//
// Keys that belong together (a win with its star and counters, a purchase, a migration) are written
// inside a batch: between BeginBatch and its EndBatch every write goes into one transaction, so a
// kill keeps all of them or none. Reads see each write at once. Batches nest; the outermost EndBatch
// commits. A batch is meant to be short and on one thread: writes of other threads while it is open
// join it.
//
// The file is plain for support staff: `sqlite3 prefs.sqlite 'select * from prefs'` shows
// one row per key with its kind (`int`, `float`, `text`) and value. A float is stored as REAL, which
// holds every float exactly; a NaN (which SQLite would turn into NULL) is stored as the INTEGER of
// its 32 bits, so every float reads back bit for bit.
//
// A file that SQLite cannot read, that fails its integrity check or whose `prefs` table has another
// shape is moved aside (`prefs.sqlite.corrupt-<unix time>`, with its -wal, -shm and -journal) and a
// fresh store starts. A row of an unknown kind or a value of the wrong type is skipped with a logged
// error. A zero-length file with no journal beside it has lost everything; it is replaced with a
// logged error. A new file is made under a temporary name and renamed into place complete, so a
// kill while it is made leaves no empty file behind. When even a fresh file cannot be made, the
// store keeps values in memory only.
//
// Calls are expected from the main thread; a mutex makes a stray call from another thread safe.
// Errors are logged after the lock is released, so a log listener may call back into the store.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class PrefsStore {
public:
    // A store that keeps values in memory only.
    PrefsStore();
    // Opens (or creates, with its directories) `directory`/prefs.sqlite.
    explicit PrefsStore(const std::filesystem::path& directory);
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // Getters return `defaultValue` when the key is missing or holds another kind.
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    // Setting a key replaces its value whatever kind it held before.
    void SetInt(std::string_view key, std::int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // Nothing to flush: every write has been committed already. Kept for callers that ask for it.
    void Save();

    void BeginBatch();
    void EndBatch();

    // Whether values reach a file (false for the in-memory store and when the file could not be made).
    bool IsPersistent() const;
    // The database file, empty for the in-memory store.
    const std::filesystem::path& FilePath() const;

    static constexpr const char* kFileName = "prefs.sqlite";

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace engine
