#pragma once
// "analytics.jsonl" in the data directory: one JSON object per line for every analytics event,
// user property and consent change that a simulated analytics plugin received, so a run can be
// read afterwards. Plugins of other analytics services append to the same file with their own
// "source". Safe from any thread; a line is written whole or not at all.
#include <nlohmann/json.hpp>

#include <filesystem>

namespace platform::analytics {

class AnalyticsJournal {
public:
    static constexpr const char* kFileName = "analytics.jsonl";

    // Appends `record` as one line to the file under the engine's data root; a write failure is
    // logged once per file and the run goes on.
    static void Append(const nlohmann::json& record);
    static std::filesystem::path Path();
};

}  // namespace platform::analytics
