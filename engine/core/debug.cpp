/*
 * Formats each message once and sends it to standard error, the log file and the listeners, in
 * that order. Log, LogWarning and LogError all funnel into Write, which holds the one console
 * mutex throughout, so lines from different threads do not interleave. The same mutex guards the
 * settings and the listener table. LogCapture is a listener that copies messages into its own list
 * under a second mutex.
 */
#include "engine/core/debug.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>

#include "engine/core/object.h"

namespace engine {
namespace {

struct Console {
    std::mutex mutex;
    std::ofstream file;
    std::filesystem::path path;
    std::uintmax_t size = 0;  // of the file as written so far
    bool echo = true;
    int nextId = 1;
    std::map<int, Debug::Listener> listeners;
};

Console& GetConsole() {
    // Built on first use, so logging works even from other static initialisers.
    static Console console;
    return console;
}

const char* Prefix(LogType type) {
    switch (type) {
        case LogType::Warning:
            return "[warning] ";
        case LogType::Error:
            return "[error] ";
        default:
            return "[info] ";
    }
}

// The file moves to "<name>.1" (replacing an older one) and a fresh one starts, so a long run
// or a flood of messages keeps at most two files' worth on the device.
void Rotate(Console& console) {
    console.file.close();
    std::error_code ec;
    std::filesystem::path old = console.path;
    old += ".1";
    std::filesystem::rename(console.path, old, ec);
    // If the rename failed, the old file is still at this path, so it is appended to and its text
    // is kept.
    console.file.open(console.path, ec ? std::ios::app : std::ios::trunc);
    console.size = ec ? std::filesystem::file_size(console.path, ec) : 0;
    // Here ec holds the result of file_size, which returns the largest integer on failure; left in
    // place, that would upset the size check in Write.
    if (ec) console.size = 0;
}

}  // namespace

void Debug::Log(std::string_view text, const Object* context) {
    Write(LogType::Log, text, context);
}
void Debug::LogWarning(std::string_view text, const Object* context) {
    Write(LogType::Warning, text, context);
}
void Debug::LogError(std::string_view text, const Object* context) {
    Write(LogType::Error, text, context);
}

void Debug::Write(LogType type, std::string_view text, const Object* context) {
    // The text and name are copied before the lock is taken, so GetName runs outside it.
    LogMessage message{type, std::string(text), context ? context->GetName() : std::string()};
    Console& console = GetConsole();
    std::lock_guard lock(console.mutex);
    std::string line = Prefix(type) + message.text;
    if (!message.contextName.empty()) line += " (" + message.contextName + ")";
    if (console.echo) std::fprintf(stderr, "%s\n", line.c_str());
    if (console.file.is_open()) {
        // The extra 1 is the newline. With 10485700 bytes written, a 59-character line fills the
        // file exactly and a 60-character one rotates first. An empty file never rotates, so an
        // oversized line is still written whole.
        if (console.size > 0 && console.size + line.size() + 1 > kMaxLogFileBytes) Rotate(console);
        console.file << line << '\n';
        // Flushed per line, so the last messages are not left in the stream's buffer if the
        // process dies.
        console.file.flush();
        console.size += line.size() + 1;
    }
    // A listener must not log, Listen or Unlisten: each would lock this non-recursive mutex again
    // on the same thread.
    for (auto& [id, listener] : console.listeners) listener(message);
}

void Debug::SetLogFile(const std::filesystem::path& file) {
    Console& console = GetConsole();
    std::lock_guard lock(console.mutex);
    if (console.file.is_open()) console.file.close();
    console.path = file;
    console.size = 0;
    if (file.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    console.file.open(file, std::ios::app);
    // Appending continues an earlier run's file, so its existing bytes count towards the limit. If
    // the size cannot be read, counting starts from 0.
    const auto size = std::filesystem::file_size(file, ec);
    if (!ec) console.size = size;
    if (console.file.is_open() && console.size >= kMaxLogFileBytes) Rotate(console);
    if (!console.file.is_open() && console.echo)
        std::fprintf(stderr, "[error] Cannot open the log file %s\n", file.string().c_str());
}

void Debug::SetEchoToStderr(bool echo) {
    Console& console = GetConsole();
    std::lock_guard lock(console.mutex);
    console.echo = echo;
}

int Debug::Listen(Listener listener) {
    Console& console = GetConsole();
    std::lock_guard lock(console.mutex);
    int id = console.nextId++;
    console.listeners.emplace(id, std::move(listener));
    return id;
}

void Debug::Unlisten(int id) {
    Console& console = GetConsole();
    std::lock_guard lock(console.mutex);
    console.listeners.erase(id);
}

LogCapture::LogCapture() {
    // The listener holds this object's address, which is why a capture cannot be copied. Locks are
    // taken console first, then capture; the readers below take only the second, so the two cannot
    // deadlock.
    id = Debug::Listen([this](const LogMessage& m) {
        std::lock_guard lock(mutex);
        messages.push_back(m);
    });
}

LogCapture::~LogCapture() {
    // Waits for a Write in progress on another thread, so no listener call can touch the members
    // once they are destroyed.
    Debug::Unlisten(id);
}

std::vector<LogMessage> LogCapture::Messages() const {
    std::lock_guard lock(mutex);
    return messages;
}

bool LogCapture::Contains(std::string_view text) const {
    std::lock_guard lock(mutex);
    for (auto& m : messages)
        if (m.text == text) return true;
    return false;
}

bool LogCapture::ContainsSubstring(std::string_view text) const {
    std::lock_guard lock(mutex);
    for (auto& m : messages)
        if (m.text.find(text) != std::string::npos) return true;
    return false;
}

int LogCapture::Count(LogType type) const {
    std::lock_guard lock(mutex);
    int n = 0;
    for (auto& m : messages) n += m.type == type;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex);
    messages.clear();
}

}  // namespace engine
