#pragma once
// The engine console: information, warnings and errors, each with an optional context object.
// Messages go to standard error and to "engine.log" in the data directory once one is set;
// tests listen through `Debug::Listen` to assert on exact lines.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Object;

enum class LogType { Log, Warning, Error };

struct LogMessage {
    LogType type;
    std::string text;
    std::string contextName;  // the context object's name, empty when none was given
};

class Debug {
public:
    static void Log(std::string_view text, const Object* context = nullptr);
    static void LogWarning(std::string_view text, const Object* context = nullptr);
    static void LogError(std::string_view text, const Object* context = nullptr);
    static void Write(LogType type, std::string_view text, const Object* context = nullptr);

    // At this size the log file is renamed to "<file>.1", replacing an older one, and starts afresh.
    static constexpr std::uintmax_t kMaxLogFileBytes = 10 * 1024 * 1024;
    // Appends every later message to `file` (created with its directories); empty path stops it.
    static void SetLogFile(const std::filesystem::path& file);
    // Whether messages are echoed to standard error (on by default).
    static void SetEchoToStderr(bool echo);

    using Listener = std::function<void(const LogMessage&)>;
    // Listeners run on the thread that logged, under the console's lock: keep them short.
    static int Listen(Listener listener);
    static void Unlisten(int id);
};

// Collects every console message while alive; for tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogMessage> Messages() const;
    bool Contains(std::string_view text) const;           // some message equals text
    bool ContainsSubstring(std::string_view text) const;  // some message contains text
    int Count(LogType type) const;
    void Clear();

private:
    int id;
    mutable std::mutex mutex;
    std::vector<LogMessage> messages;
};

}  // namespace engine
