#pragma once
// The process's preference store behind static calls, the way game code expects to reach it.
// The app opens it once with the persistent-data directory; tests open it on a temporary directory.
// Used before Open (or after Close) it logs one error and behaves as an empty in-memory store.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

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
};

}  // namespace engine
