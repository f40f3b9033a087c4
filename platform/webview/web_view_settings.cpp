/*
 * Fills the settings from nested JSON, one sub-section for each kind of promotion, and keeps the
 * struct's defaults for what is absent.
 */
#include "platform/webview/web_view_settings.h"

#include <string>

#include "platform/simulation/plugin_settings.h"

namespace platform::webview {

namespace {

void ReadKind(const simulation::SettingsReader& parent, const char* name, WebViewAdSettings& kind) {
    const nlohmann::json* section = parent.Find(name);
    // A missing sub-section is read as a null value, so its fields keep their defaults. The dotted
    // name, such as webView.banner, tells the reader which section it is reading.
    const simulation::SettingsReader reader(section ? *section : nlohmann::json(),
                                            std::string("webView.") + name);
    reader.Read("show", kind.show);
    reader.ReadSeconds("latencySeconds", kind.latencySeconds);
    reader.ReadSeconds("showSeconds", kind.showSeconds);
    reader.Read("click", kind.click);
    reader.Read("watchToEnd", kind.watchToEnd);
}

}  // namespace

WebViewSettings WebViewSettings::FromJson(const nlohmann::json& section, bool headless) {
    WebViewSettings s;
    const simulation::SettingsReader reader(section, "webView");
    // When headless, the entry is not even looked at, so the value stays false.
    if (!headless) reader.Read("waitForPlayer", s.waitForPlayer);
    ReadKind(reader, "interstitial", s.interstitial);
    ReadKind(reader, "rewarded", s.rewarded);
    ReadKind(reader, "banner", s.banner);
    return s;
}

}  // namespace platform::webview
