/*
 * Starts from the struct's defaults and overwrites a field only when its entry is present and
 * usable.
 */
#include "platform/storereview/store_review_settings.h"

#include <string>

#include "platform/simulation/plugin_settings.h"

namespace platform::storereview {

namespace {

// An absent key returns quietly. A value that is not a string, an unknown name or NoError is
// reported through the reader, and the old value stays: a requestError of 5 leaves NetworkError in
// place.
void ReadErrorCode(const simulation::SettingsReader& reader, std::string_view key, ReviewErrorCode& value) {
    const nlohmann::json* found = reader.Find(key);
    if (!found) return;
    const auto code = found->is_string() ? ParseReviewErrorCode(found->get<std::string>()) : std::nullopt;
    // A failure reported as "no error" would read as success to the game.
    if (!code || *code == ReviewErrorCode::NoError) {
        reader.Error(key, "must name a review error code other than NoError");
        return;
    }
    value = *code;
}

}  // namespace

StoreReviewSettings StoreReviewSettings::FromJson(const nlohmann::json& section) {
    StoreReviewSettings s;
    const simulation::SettingsReader reader(section, "storeReview");
    reader.Read("request", s.request);
    reader.Read("launch", s.launch);
    ReadErrorCode(reader, "requestError", s.requestError);
    ReadErrorCode(reader, "launchError", s.launchError);
    reader.ReadSeconds("latencySeconds", s.latencySeconds);
    return s;
}

}  // namespace platform::storereview
