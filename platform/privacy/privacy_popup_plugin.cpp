/*
 * Keeps the privacy popup's state and reports its acceptance to the engine. The Java calls
 * registered by `Install` lead to `Configure` and `Show`; `Show` stores the request as pending
 * and, when the settings ask for it, posts a delayed acceptance to the plugin's thread. That job
 * and the player's `Accept` both end in `State::Accept`, which clears the popup and sends the
 * close message. The mutex in the shared state guards the popup, the settings and the records, and
 * it is released before messages are sent or pages opened.
 */
#include "platform/privacy/privacy_popup_plugin.h"

#include <nlohmann/json.hpp>

#include "engine/core/debug.h"
#include "engine/core/runtime.h"
#include "engine/core/runtime_state.h"
#include "engine/net/url_opener.h"
#include "platform/java/java_bridge.h"
#include "platform/simulation/plugin_settings.h"

namespace platform {

namespace {

// The runtime's installed plugin: a fresh runtime has none.
struct Installation {
    std::shared_ptr<PrivacyPopupPlugin> plugin;
};
std::shared_ptr<PrivacyPopupPlugin>& InstalledPlugin() {
    return engine::RuntimeState<Installation>().plugin;
}

// The sink used when the caller gives none. It runs on the thread that accepts: the caller's for
// `Accept()`, the plugin's for a scheduled acceptance.
void SendByName(std::string objectName, std::string method, std::string argument) {
    engine::SendMessage(std::move(objectName), std::move(method), std::move(argument));
}

}  // namespace

PrivacyPopupSettings PrivacyPopupSettings::FromJson(const nlohmann::json& section, bool headless) {
    PrivacyPopupSettings settings;
    // Replaces the struct's default of true, so a windowed run waits for the player unless told
    // otherwise. Settings built without `FromJson` keep true and accept by themselves.
    settings.autoAccept = headless;
    simulation::SettingsReader reader(section, "privacyPopup");
    if (headless) {
        reader.Read("headlessAutoAccept", settings.autoAccept);
    } else {
        // The windowed key has the opposite sense, so it is inverted on the way in and out: with
        // no entry `waitForPlayer` stays true and `autoAccept` false; an entry of false turns
        // `autoAccept` on.
        bool waitForPlayer = !settings.autoAccept;
        reader.Read("waitForPlayer", waitForPlayer);
        settings.autoAccept = !waitForPlayer;
    }
    reader.Read("acceptDelaySeconds", settings.acceptDelaySeconds, 0.0, 3600.0);
    return settings;
}

PrivacyPopupPlugin::PrivacyPopupPlugin(PrivacyPopupSettings settings, MessageSink sink)
    : thread("PrivacyPopup") {
    state->settings = settings;
    // An empty sink is replaced here so that `State::Accept` can call it unchecked; calling an
    // empty `std::function` would throw.
    state->sink = sink ? std::move(sink) : MessageSink(&SendByName);
}

PrivacyPopupPlugin::~PrivacyPopupPlugin() {
    // Drops a waiting acceptance and joins a running one, so the last reference to the plugin must
    // not be released from its own thread.
    thread.Stop();
}

std::shared_ptr<PrivacyPopupPlugin> PrivacyPopupPlugin::Install(PrivacyPopupSettings settings,
                                                                MessageSink sink) {
    auto plugin = std::make_shared<PrivacyPopupPlugin>(settings, std::move(sink));
    std::weak_ptr<PrivacyPopupPlugin> weak = plugin;
    // A null Java string becomes an empty text.
    auto text = [](const java::JavaValue& value) {
        return value.IsNull() ? std::string() : value.AsString();
    };
    java::JavaBridge::RegisterClass(
        {JavaClassName,
         {},
         {{"ConfigureTosAndPrivacyPolicyPopup",
           [weak](java::JavaArgs& args) -> java::JavaValue {
               // The count is checked before any argument is read by index; a wrong count reaches
               // the caller as a Java exception.
               if (args.size() != 1)
                   throw java::JavaException(
                       "java.lang.IllegalArgumentException: ConfigureTosAndPrivacyPolicyPopup takes 1 "
                       "argument");
               const bool pause = args[0].AsBool();
               if (auto self = weak.lock()) self->Configure(pause);
               return {};
           }},
          {"ShowTosAndPrivacyPolicyPopup",
           [weak, text](java::JavaArgs& args) -> java::JavaValue {
               if (args.size() != 8)
                   throw java::JavaException(
                       "java.lang.IllegalArgumentException: ShowTosAndPrivacyPolicyPopup takes 8 arguments");
               // Filled by position, so the order of the struct's fields is part of the Java
               // interface: argument 5 is the terms address, 6 the privacy address, 7 the cancel
               // message. All are strings, so swapped fields would still compile.
               PrivacyPopupRequest request{text(args[0]), text(args[1]), text(args[2]), text(args[3]),
                                           text(args[4]), text(args[5]), text(args[6]), text(args[7])};
               if (auto self = weak.lock()) self->Show(std::move(request));
               return {};
           }}},
         {}});
    std::shared_ptr<PrivacyPopupPlugin> previous;
    { previous = std::exchange(InstalledPlugin(), plugin); }
    // Stopped explicitly because a caller may still hold the old plugin, which delays its
    // destructor; its waiting acceptance must not fire after the replacement. Stopping joins the
    // thread, so do not call `Install` from a message sink running there.
    if (previous) previous->thread.Stop();
    return plugin;
}

std::shared_ptr<PrivacyPopupPlugin> PrivacyPopupPlugin::Installed() {
    return InstalledPlugin();
}

void PrivacyPopupPlugin::Uninstall() {
    // The Java class goes first, then the plugin. A popup still pending is not accepted and sends
    // no close message.
    java::JavaBridge::UnregisterClass(JavaClassName);
    std::shared_ptr<PrivacyPopupPlugin> previous;
    { previous = std::exchange(InstalledPlugin(), nullptr); }
    if (previous) previous->thread.Stop();
}

// An acceptance already scheduled keeps its old delay, since `Show` copied the settings when it
// posted the job.
void PrivacyPopupPlugin::SetSettings(PrivacyPopupSettings value) {
    std::lock_guard lock(state->mutex);
    state->settings = value;
}

std::optional<PrivacyPopupRequest> PrivacyPopupPlugin::Pending() const {
    std::lock_guard lock(state->mutex);
    return state->pending;
}

bool PrivacyPopupPlugin::PausesEngine() const {
    std::lock_guard lock(state->mutex);
    return state->pausesEngine;
}

bool PrivacyPopupPlugin::Accept() {
    // Zero stands for whichever popup is up. It cannot be a real popup's number, because `Show`
    // increments the counter before using it and so starts at 1.
    return state->Accept(0);
}

std::string PrivacyPopupPlugin::Dismiss() {
    std::string message;
    {
        std::lock_guard lock(state->mutex);
        if (!state->pending) return {};
        // Copied under the lock, since an acceptance on the plugin's thread may clear the popup as
        // soon as the lock is released.
        message = state->pending->cancelMessage;
    }
    engine::Debug::Log("PrivacyPopup: " + message);
    return message;
}

// The address is copied under the lock and opened after it, so a slow opener does not block other
// calls. False means that no popup is up or that the opener returned false.
bool PrivacyPopupPlugin::OpenTermsOfService() {
    std::string url;
    {
        std::lock_guard lock(state->mutex);
        if (!state->pending) return false;
        url = state->pending->tosUrl;
    }
    return engine::UrlOpener::Open(url);
}

bool PrivacyPopupPlugin::OpenPrivacyPolicy() {
    std::string url;
    {
        std::lock_guard lock(state->mutex);
        if (!state->pending) return false;
        url = state->pending->ppUrl;
    }
    return engine::UrlOpener::Open(url);
}

// Includes popups replaced before they were accepted: two shows followed by one acceptance give
// two entries here and an `Accepted()` of 1.
std::vector<PrivacyPopupRequest> PrivacyPopupPlugin::Shown() const {
    std::lock_guard lock(state->mutex);
    return state->shown;
}

std::vector<bool> PrivacyPopupPlugin::Configurations() const {
    std::lock_guard lock(state->mutex);
    return state->configurations;
}

int PrivacyPopupPlugin::Accepted() const {
    std::lock_guard lock(state->mutex);
    return state->accepted;
}

bool PrivacyPopupPlugin::WaitUntilIdle(std::chrono::milliseconds timeout) {
    return thread.WaitUntilIdle(timeout);
}

void PrivacyPopupPlugin::Configure(bool pauseOrvin) {
    state->calls.Record("ConfigureTosAndPrivacyPolicyPopup", {pauseOrvin});
    std::lock_guard lock(state->mutex);
    // The last call wins, while the list keeps every value; before the first call the flag is
    // true.
    state->pausesEngine = pauseOrvin;
    state->configurations.push_back(pauseOrvin);
}

void PrivacyPopupPlugin::Show(PrivacyPopupRequest request) {
    state->calls.Record("ShowTosAndPrivacyPolicyPopup",
                        {request.title, request.description, request.tosButton, request.ppButton,
                         request.acknowledgeButton, request.tosUrl, request.ppUrl, request.cancelMessage});
    uint64_t shownGeneration;
    PrivacyPopupSettings script;
    {
        std::lock_guard lock(state->mutex);
        // One popup at a time on screen: a second show replaces the texts of the first, and one
        // acceptance closes it.
        state->pending = request;
        // Moved last: the call log and `pending` have already copied the texts, and an earlier
        // move would leave them empty there.
        state->shown.push_back(std::move(request));
        shownGeneration = ++state->generation;
        script = state->settings;
    }
    engine::Debug::Log("PrivacyPopup: shown");
    // Works on the copied settings, outside the lock. The job is not cancelled when the player
    // accepts first; it then finds nothing to accept and does nothing.
    if (script.autoAccept)
        thread.Post(script.acceptDelaySeconds,
                    [records = state, shownGeneration] { records->Accept(shownGeneration); });
}

bool PrivacyPopupPlugin::State::Accept(uint64_t which) {
    MessageSink send;
    {
        std::lock_guard lock(mutex);
        // The number keeps an old job from closing a newer popup. With a delay of 1 second, popup
        // 1 shown at 0 and popup 2 at 0.5, the job at 1.0 carries 1 while the counter is 2 and
        // does nothing; the job at 1.5 closes popup 2.
        if (!pending || (which != 0 && which != generation)) return false;
        // Cleared under the same lock as the test, so of two acceptances racing for one popup just
        // one sends the message.
        pending.reset();
        ++accepted;
        send = sink;
    }
    engine::Debug::Log("PrivacyPopup: accepted");
    // Sent through a copy of the sink after the lock is released: a sink that calls back into the
    // plugin, for example to show the next popup, would otherwise deadlock on the mutex.
    send(ReceiverObjectName, CloseMessage, "");
    return true;
}

std::shared_ptr<PrivacyPopupPlugin> InstallPrivacyPopup(const nlohmann::json& section, bool headless) {
    return PrivacyPopupPlugin::Install(PrivacyPopupSettings::FromJson(section, headless));
}

}  // namespace platform
