#pragma once
// The process's preference store behind static calls, the way game code expects to reach it.
// The app opens it once with the persistent-data directory; tests open it on a temporary directory.
// Used before Open (or after Close) it logs one error and behaves as an empty in-memory store.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class PrefsStore;

class PlayerPrefs {
public:
    // Opens `directory`/prefs.sqlite and makes it the process's store, replacing any open one.
    static void Open(const std::filesystem::path& directory);
    // Closes the store; a call still running on another thread finishes on the store it had.
    static void Close();

    static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
    static void SetInt(std::string_view key, std::int32_t value);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static void SetFloat(std::string_view key, float value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static void Save();

    // Writes made while a Batch lives commit in one transaction when the outermost one ends: after a
    // kill, all of them are stored or none. Reads see them at once; a nested Batch joins the outer
    // one. A Batch lives in one function's scope and never across a co_await (the transaction would
    // take in the writes of other frames); one that outlives its frame is logged as an error.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        std::shared_ptr<PrefsStore> store;
        std::int64_t frame;
    };
};

}  // namespace engine
