#pragma once
// The engine's current Android activity, as the player class's static field "currentActivity":
// it starts activities for intents (recorded), offers the package manager (launch intents for the
// installed packages of the settings), the default display's metrics and the extras of the intent
// that opened the app. Registers "android.content.Intent", "android.net.Uri" and
// "android.util.DisplayMetrics" alongside.
//
// Safe from any thread. Settings come from the "activity" section of content/platform.json:
//   "activity": { "installedPackages": ["com.example.game"], "xdpi": 420, "ydpi": 420,
//                 "intentExtras": { "google.message_id": "1" } }
// (absent: nothing installed, the screen's dpi, no extras).
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/java/java_bridge.h"
#include "platform/simulation/call_log.h"

namespace platform::java {

struct PlayerActivitySettings {
    std::vector<std::string> installedPackages;
    float xdpi = 0.f;  // zero or less: the engine screen's dpi
    float ydpi = 0.f;
    std::map<std::string, std::string> intentExtras;  // empty: no extras

    // Defensive: a wrong entry is logged and keeps its default.
    static PlayerActivitySettings FromJson(const nlohmann::json& section);
};

class PlayerActivity : public std::enable_shared_from_this<PlayerActivity> {
public:
    static constexpr const char* PlayerJavaClass = "com.orvin.player.OrvinPlayer";
    static constexpr const char* CurrentActivityField = "currentActivity";
    static constexpr const char* LaunchAction = "android.intent.action.MAIN";

    struct StartedActivity {
        std::string action;
        std::string data;
        bool operator==(const StartedActivity&) const = default;
    };

    // Registers the player class and the Android classes above; replaces an earlier install.
    static std::shared_ptr<PlayerActivity> Install(PlayerActivitySettings settings = {});
    static std::shared_ptr<PlayerActivity> Installed();
    static void Uninstall();

    void SetSettings(PlayerActivitySettings settings);
    std::vector<StartedActivity> StartedActivities() const;
    // Every method called on the activity and the objects it handed out, by name, oldest first.
    std::vector<std::string> Calls() const;

private:
    JavaObject MakeActivity();
    void Record(std::string call);

    mutable std::mutex mutex;
    PlayerActivitySettings settings;
    std::vector<StartedActivity> started;
    simulation::CallLog calls;
};

// The Android classes an activity's callers build: intents, parsed addresses, display metrics.
std::vector<JavaClassDefinition> ActivityClasses();

// Installs the activity with the "activity" section of platform.json (null: defaults).
std::shared_ptr<PlayerActivity> InstallPlayerActivity(const nlohmann::json& section);

}  // namespace platform::java
