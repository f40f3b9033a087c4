/*
 * Plays the native side of the promotions: a Java call is recorded, updates the shared State under
 * its mutex and posts timed tasks to the plugin's thread, which send the reports. Since a task may
 * run after its promotion is gone, it carries a generation (full-screen) or an identifier (banner)
 * and checks it against the slot first. Tasks copy what they need under the lock and report after
 * releasing it, because the mutex is not recursive and a listener may call back into the plugin.
 */
#include "platform/webview/web_view_plugin.h"

#include <mutex>

#include "engine/core/debug.h"
#include "engine/core/runtime.h"
#include "engine/core/runtime_state.h"
#include "platform/java/java_bridge.h"
#include "platform/java/plugin_thread.h"

namespace platform::webview {

namespace {

using java::JavaArgs;
using java::JavaException;
using java::JavaProxy;
using java::JavaValue;
using simulation::AnswerMode;

// Fills the slot from the accepted show call until Close, so it also covers the wait before
// anything is on screen; displayed tells the two phases apart.
struct FullScreen {
    WebViewAd ad;
    std::shared_ptr<JavaProxy> listener;  // rewarded only
    uint64_t generation = 0;
    bool displayed = false;
};

// A loaded banner: hiding clears visible but keeps the slot filled, while unloading empties it.
struct BannerSlot {
    WebViewAd ad;
    bool visible = false;
};

// Everything the plugin keeps, in one place; its thread answers from here.
struct State {
    std::mutex mutex;
    WebViewSettings settings;
    simulation::CallLog calls;
    std::optional<FullScreen> fullScreen;
    std::optional<BannerSlot> banner;
    // The last generation given out; it is raised before use, so the first promotion gets 1.
    uint64_t generation = 0;
    // Declared last and therefore destroyed first, before the mutex and slots its tasks use.
    java::PluginThread thread{"WebView"};
};

State& S() {
    return engine::RuntimeState<State>();
}

std::string Text(const JavaValue& value) {
    return value.IsNull() ? std::string() : value.AsString();
}

// Runs before the arguments are indexed, so a short list throws a Java exception instead of
// reading past its end. The call is already in the log by then.
void CheckArgs(const JavaArgs& args, size_t count, const char* method) {
    if (args.size() != count)
        throw JavaException(std::string("java.lang.IllegalArgumentException: ") + method + " takes " +
                            std::to_string(count) + " arguments");
}

void Send(const char* object, const char* method, const std::string& identifier) {
    engine::SendMessage(object, method, identifier);
}

// A report of a full-screen promotion, on the plugin's thread: engine messages for an
// interstitial, the listener for a rewarded one.
enum class Report { Shown, Failed, Click, HiddenWithReward, Hidden };

void Tell(const WebViewAd& ad, const std::shared_ptr<JavaProxy>& listener, Report report) {
    if (ad.kind == WebViewAdKind::Interstitial) {
        // Indexed by the value of Report, so the two orders must match. Both hidden reports give
        // the same message, as an interstitial has no reward.
        static constexpr const char* kMessages[] = {"OnAdShown", "OnAdFailedToShow", "OnAdClicked",
                                                    "OnAdHidden", "OnAdHidden"};
        Send(WebViewPlugin::kInterstitialReceiver, kMessages[static_cast<int>(report)], ad.identifier);
        return;
    }
    if (!listener) return;
    // These starting values are the Shown event; the other cases change only what differs.
    std::string event = "shown", data = "true";
    switch (report) {
        case Report::Shown:
            break;
        case Report::Failed:
            data = "false";
            break;
        case Report::Click:
            event = "click";
            data.clear();
            break;
        case Report::HiddenWithReward:
            event = "hidden";
            break;
        case Report::Hidden:
            event = "hidden";
            data = "false";
            break;
    }
    // A listener's Java exception ends here as a logged error, so it does not escape into the
    // plugin thread's task.
    try {
        listener->Invoke("OnAdEventReceived", {ad.identifier, event, data});
    } catch (const JavaException& e) {
        engine::Debug::LogError(std::string("WebView: the rewarded listener failed: ") + e.what());
    }
}

const WebViewAdSettings& KindSettings(const WebViewSettings& s, WebViewAdKind kind) {
    switch (kind) {
        case WebViewAdKind::Interstitial:
            return s.interstitial;
        case WebViewAdKind::Rewarded:
            return s.rewarded;
        case WebViewAdKind::Banner:
            return s.banner;
    }
    // Reached only by a value outside the enum.
    return s.interstitial;
}

void Display(uint64_t generation) {
    FullScreen shown;
    {
        std::lock_guard lock(S().mutex);
        auto& up = S().fullScreen;
        // An empty slot or another generation means this promotion is over, so the late task does
        // nothing.
        if (!up || up->generation != generation) return;
        up->displayed = true;
        shown = *up;
    }
    Tell(shown.ad, shown.listener, Report::Shown);
}

void Click(uint64_t generation) {
    FullScreen shown;
    {
        std::lock_guard lock(S().mutex);
        auto& up = S().fullScreen;
        if (!up || up->generation != generation || !up->displayed) return;
        shown = *up;
    }
    Tell(shown.ad, shown.listener, Report::Click);
}

// Empties the slot before reporting, so a listener that shows the next promotion from its "hidden"
// event finds the slot free. A close that runs before Display has no effect.
void Close(uint64_t generation, bool watched) {
    FullScreen shown;
    {
        std::lock_guard lock(S().mutex);
        auto& up = S().fullScreen;
        if (!up || up->generation != generation || !up->displayed) return;
        shown = std::move(*up);
        up.reset();
    }
    const bool reward = shown.ad.kind == WebViewAdKind::Rewarded && watched;
    Tell(shown.ad, shown.listener, reward ? Report::HiddenWithReward : Report::Hidden);
}

JavaValue ShowFullScreen(WebViewAdKind kind, JavaArgs& args) {
    const bool rewarded = kind == WebViewAdKind::Rewarded;
    const char* method = rewarded ? "ShowRewarded" : "ShowInterstitial";
    State& s = S();
    s.calls.Record(method, args);
    CheckArgs(args, rewarded ? 4 : 3, method);
    WebViewAd ad{kind, Text(args[0]), Text(args[1]), Text(args[2])};
    std::shared_ptr<JavaProxy> listener;
    if (rewarded) {
        // Thrown before the slot or thread is touched, so a refused call leaves no trace but its
        // log entry.
        if (args[3].IsNull()) throw JavaException("java.lang.NullPointerException: the listener is null");
        listener = args[3].AsProxy();
    }
    std::lock_guard lock(s.mutex);
    const WebViewAdSettings settings = KindSettings(s.settings, kind);
    // A silent show takes no slot, so it does not block the next one.
    if (settings.show == AnswerMode::Silent) return {};
    // One full-screen promotion at a time.
    if (settings.show == AnswerMode::Fail || s.fullScreen) {
        // The failure names the new promotion; the one already up is left as it is.
        s.thread.Post(settings.latencySeconds, [ad, listener] { Tell(ad, listener, Report::Failed); });
        return {};
    }
    const uint64_t generation = ++s.generation;
    // The slot is taken now, not when the promotion appears, so a second show during the latency
    // fails too.
    s.fullScreen = FullScreen{std::move(ad), std::move(listener), generation, false};
    s.thread.Post(settings.latencySeconds, [generation] { Display(generation); });
    if (s.settings.waitForPlayer) return {};
    // With the default 0.3 s latency and 2 s showing, Display runs at 0.3 s, the click at 1.3 s
    // and the close at 2.3 s after the call.
    if (settings.click)
        s.thread.Post(settings.latencySeconds + settings.showSeconds / 2,
                      [generation] { Click(generation); });
    s.thread.Post(settings.latencySeconds + settings.showSeconds,
                  [generation, watched = settings.watchToEnd] { Close(generation, watched); });
    return {};
}

JavaValue ShowBanner(JavaArgs& args) {
    State& s = S();
    s.calls.Record("ShowBanner", args);
    CheckArgs(args, 3, "ShowBanner");
    WebViewAd ad{WebViewAdKind::Banner, Text(args[0]), Text(args[1]), Text(args[2])};
    std::lock_guard lock(s.mutex);
    const WebViewAdSettings settings = s.settings.banner;
    if (settings.show == AnswerMode::Silent) return {};
    const std::string identifier = ad.identifier;
    if (settings.show == AnswerMode::Fail) {
        s.thread.Post(settings.latencySeconds, [identifier] {
            Send(WebViewPlugin::kBannerReceiver, "OnBannerFailedToShow", identifier);
        });
        return {};
    }
    // The plugin holds one banner: a new one replaces a banner that was never unloaded.
    std::optional<std::string> overridden;
    // Showing the same identifier again replaces the banner without an override report.
    if (s.banner && s.banner->ad.identifier != identifier) overridden = s.banner->ad.identifier;
    // Replaced inside the call but not visible yet; the task below makes it visible after the
    // latency.
    s.banner = BannerSlot{std::move(ad), false};
    // With A loaded, showing B reports A overridden first and then B shown. If B is unloaded or
    // replaced during the wait, its shown message is skipped, though A's override is still sent.
    s.thread.Post(settings.latencySeconds, [identifier, overridden] {
        if (overridden) Send(WebViewPlugin::kBannerReceiver, "OnBannerOverriden", *overridden);
        bool current = false;
        {
            std::lock_guard lock(S().mutex);
            auto& slot = S().banner;
            current = slot && slot->ad.identifier == identifier;
            if (current) slot->visible = true;
        }
        if (current) Send(WebViewPlugin::kBannerReceiver, "OnBannerShown", identifier);
    });
    if (settings.click)
        s.thread.Post(settings.latencySeconds + settings.showSeconds / 2, [identifier] {
            bool visible = false;
            {
                std::lock_guard lock(S().mutex);
                // Looked up when the click is due, so a banner hidden, unloaded or replaced by
                // another identifier gets none.
                visible = S().banner && S().banner->visible && S().banner->ad.identifier == identifier;
            }
            if (visible) Send(WebViewPlugin::kBannerReceiver, "OnBannerClicked", identifier);
        });
    return {};
}

// Sends no message. The banner stays loaded, so showing a different one later still reports an
// override.
JavaValue HideBanner(JavaArgs& args) {
    State& s = S();
    s.calls.Record("HideBanner", args);
    std::lock_guard lock(s.mutex);
    if (s.banner) s.banner->visible = false;
    return {};
}

// The slot is empty as soon as the call returns, while the message follows after the latency. With
// nothing loaded there is no message at all.
JavaValue UnloadBanner(JavaArgs& args) {
    State& s = S();
    s.calls.Record("UnloadBanner", args);
    std::lock_guard lock(s.mutex);
    if (!s.banner) return {};
    const std::string identifier = s.banner->ad.identifier;
    s.banner.reset();
    s.thread.Post(s.settings.banner.latencySeconds,
                  [identifier] { Send(WebViewPlugin::kBannerReceiver, "OnBannerUnloaded", identifier); });
    return {};
}

}  // namespace

void WebViewPlugin::Install(const WebViewSettings& settings) {
    {
        // Stored before the classes are registered, so the first call already finds these
        // settings.
        std::lock_guard lock(S().mutex);
        S().settings = settings;
    }
    java::JavaBridge::RegisterClass(
        {kInterstitialClass,
         {},
         {{"ShowInterstitial",
           [](JavaArgs& args) { return ShowFullScreen(WebViewAdKind::Interstitial, args); }}},
         {}});
    java::JavaBridge::RegisterClass(
        {kRewardedClass,
         {},
         {{"ShowRewarded", [](JavaArgs& args) { return ShowFullScreen(WebViewAdKind::Rewarded, args); }}},
         {}});
    java::JavaBridge::RegisterClass(
        {kBannerClass,
         {},
         {{"ShowBanner", &ShowBanner}, {"HideBanner", &HideBanner}, {"UnloadBanner", &UnloadBanner}},
         {}});
}

// Removes only the classes: the settings, the slots and the tasks already posted stay.
void WebViewPlugin::Uninstall() {
    for (const char* name : {kInterstitialClass, kRewardedClass, kBannerClass})
        java::JavaBridge::UnregisterClass(name);
}

// The change runs with the mutex held, so it must not call Settings, Showing or another method
// that locks it, or the thread would deadlock.
void WebViewPlugin::Configure(const std::function<void(WebViewSettings&)>& change) {
    std::lock_guard lock(S().mutex);
    change(S().settings);
}

WebViewSettings WebViewPlugin::Settings() {
    std::lock_guard lock(S().mutex);
    return S().settings;
}

simulation::CallLog& WebViewPlugin::Calls() {
    return S().calls;
}

std::optional<WebViewAd> WebViewPlugin::Showing() {
    std::lock_guard lock(S().mutex);
    const auto& up = S().fullScreen;
    // A promotion still waiting out its latency does not count as showing.
    if (!up || !up->displayed) return std::nullopt;
    return up->ad;
}

std::optional<WebViewAd> WebViewPlugin::VisibleBanner() {
    std::lock_guard lock(S().mutex);
    const auto& slot = S().banner;
    if (!slot || !slot->visible) return std::nullopt;
    return slot->ad;
}

void WebViewPlugin::PlayerClick() {
    std::lock_guard lock(S().mutex);
    if (!S().fullScreen) return;
    // Posted without delay so that the report leaves from the plugin's thread, not the caller's.
    // Click drops it if the promotion is not displayed yet.
    S().thread.Post(0, [generation = S().fullScreen->generation] { Click(generation); });
}

void WebViewPlugin::PlayerClose(bool watched) {
    std::lock_guard lock(S().mutex);
    if (!S().fullScreen) return;
    S().thread.Post(0, [generation = S().fullScreen->generation, watched] { Close(generation, watched); });
}

void WebViewPlugin::PlayerClickBanner() {
    std::lock_guard lock(S().mutex);
    const auto& slot = S().banner;
    // Visibility is judged at the tap; the posted task sends the message without looking again.
    if (!slot || !slot->visible) return;
    S().thread.Post(0, [identifier = slot->ad.identifier] {
        Send(WebViewPlugin::kBannerReceiver, "OnBannerClicked", identifier);
    });
}

bool WebViewPlugin::WaitUntilIdle(std::chrono::milliseconds timeout) {
    return S().thread.WaitUntilIdle(timeout);
}

}  // namespace platform::webview
