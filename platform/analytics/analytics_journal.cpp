/*
 * Appends each record as one JSON line, reopening the file every time and flushing at once, with
 * one mutex serialising writers and guarding the set of failed files.
 */
#include "platform/analytics/analytics_journal.h"

#include <fstream>
#include <mutex>
#include <set>

#include "engine/core/application.h"
#include "engine/core/debug.h"

namespace platform::analytics {

namespace {
std::mutex journalMutex;
std::set<std::filesystem::path> failedFiles;
}  // namespace

std::filesystem::path AnalyticsJournal::Path() {
    return engine::Application::DataRoot() / kFileName;
}

void AnalyticsJournal::Append(const nlohmann::json& record) {
    // Invalid UTF-8 in a name must not stop the run: it is written replaced.
    const std::string line = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    const auto file = Path();
    std::lock_guard lock(journalMutex);
    // A directory error is not checked here; it shows up as a failed open below.
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::app);
    if (out) out << line << std::flush;
    // The insert succeeds only for a path not yet in the set, which limits the error to once per
    // file.
    if (!out && failedFiles.insert(file).second)
        engine::Debug::LogError("Analytics journal " + file.string() + " cannot be written");
}

}  // namespace platform::analytics
