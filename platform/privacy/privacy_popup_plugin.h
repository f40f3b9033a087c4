#pragma once
// The publisher's native privacy-policy popup, registered as "com.quorvel.privacy.PrivacyPopup"
// with two static calls: `ConfigureTosAndPrivacyPolicyPopup` (whether the engine pauses while the
// popup is up) and `ShowTosAndPrivacyPolicyPopup` (title, description, terms button, privacy
// button, acknowledge button, terms address, privacy address, cancel message). The popup's only
// reply is the engine message "NativePopupClosed" to the object "core_default_pp_tos_view", sent
// once the player accepts.
//
// The popup waits as `Pending()` until something accepts it: in the desktop game the overlay
// draws it and calls `Accept()`; headless, the plugin accepts it on its own thread after a delay
// when the settings say so. `Dismiss()` is the player trying to leave without accepting: the popup
// stays and answers with its cancel message. Safe from any thread.
//
// Settings come from the "privacyPopup" section of content/platform.json:
//   "privacyPopup": { "waitForPlayer": true, "headlessAutoAccept": true, "acceptDelaySeconds": 1.0 }
// In a window the popup waits for the player unless "waitForPlayer" is false; headless it
// accepts after "acceptDelaySeconds" unless "headlessAutoAccept" is false, and then waits.
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/java/plugin_thread.h"
#include "platform/simulation/call_log.h"

namespace platform {

struct PrivacyPopupSettings {
    bool autoAccept = true;  // false: waits for Accept()
    double acceptDelaySeconds = 1.0;

    // Resolves the section for a windowed or a headless run; a wrong entry is logged and keeps
    // its default.
    static PrivacyPopupSettings FromJson(const nlohmann::json& section, bool headless);
};

// The eight texts of one popup, in the order the plugin receives them.
struct PrivacyPopupRequest {
    std::string title;
    std::string description;
    std::string tosButton;
    std::string ppButton;
    std::string acknowledgeButton;
    std::string tosUrl;
    std::string ppUrl;
    std::string cancelMessage;
    bool operator==(const PrivacyPopupRequest&) const = default;
};

class PrivacyPopupPlugin {
public:
    static constexpr const char* JavaClassName = "com.quorvel.privacy.PrivacyPopup";
    static constexpr const char* ReceiverObjectName = "core_default_pp_tos_view";
    static constexpr const char* CloseMessage = "NativePopupClosed";

    // Sends an engine message by object name; by default the current frame loop's.
    using MessageSink = std::function<void(std::string objectName, std::string method, std::string argument)>;

    // Registers the Java class; replaces an earlier install.
    static std::shared_ptr<PrivacyPopupPlugin> Install(PrivacyPopupSettings settings = {},
                                                       MessageSink sink = {});
    static std::shared_ptr<PrivacyPopupPlugin> Installed();
    static void Uninstall();

    PrivacyPopupPlugin(PrivacyPopupSettings settings, MessageSink sink);
    ~PrivacyPopupPlugin();

    // Applies to popups shown from now on.
    void SetSettings(PrivacyPopupSettings settings);

    // The popup on screen, if any.
    std::optional<PrivacyPopupRequest> Pending() const;
    // Whether the engine should pause while the popup is up (the last configuration call).
    bool PausesEngine() const;
    // Closes the pending popup and sends the close message; false when none is up.
    bool Accept();
    // The player tried to leave: the popup stays; returns its cancel message (empty when none is up).
    std::string Dismiss();
    // The buttons: open the terms or the privacy page through the engine's URL opener.
    bool OpenTermsOfService();
    bool OpenPrivacyPolicy();

    // Records, oldest first.
    const simulation::CallLog& Calls() const { return state->calls; }
    std::vector<PrivacyPopupRequest> Shown() const;
    std::vector<bool> Configurations() const;
    int Accepted() const;

    // Waits (bounded) until a scheduled acceptance has run.
    bool WaitUntilIdle(std::chrono::milliseconds timeout = std::chrono::seconds(5));

private:
    // What the plugin's thread touches lives apart from the plugin, so a job never owns it.
    struct State {
        mutable std::mutex mutex;
        PrivacyPopupSettings settings;
        MessageSink sink;
        std::optional<PrivacyPopupRequest> pending;
        uint64_t generation = 0;
        bool pausesEngine = true;
        std::vector<PrivacyPopupRequest> shown;
        std::vector<bool> configurations;
        int accepted = 0;
        simulation::CallLog calls;

        // Accepts the popup of `generation` (0: whichever is up) and sends the close message.
        bool Accept(uint64_t which);
    };

    void Configure(bool pauseOrvin);
    void Show(PrivacyPopupRequest request);

    std::shared_ptr<State> state = std::make_shared<State>();
    java::PluginThread thread;
};

// Installs the plugin with the "privacyPopup" section of platform.json (null: defaults).
std::shared_ptr<PrivacyPopupPlugin> InstallPrivacyPopup(const nlohmann::json& section, bool headless);

}  // namespace platform
