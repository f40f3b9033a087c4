/*
 * Gives each SDK test a fresh device and leaves it to the test when anything starts. SetUp
 * prepares folders, preferences, both configuration files, the runtime, the plugins and the type
 * registrations, then stops; the test adjusts what it needs, calls StartFramework and starts the
 * facade itself. The framework builds the fake services, so their first values pass through
 * statics that must be filled before that. From then on the test drives frames with Step and its
 * relatives, and reads results from the plugins' recorded calls, the captured log and the fakes'
 * own fields.
 */
#pragma once
// The SDK tests' phone: a temporary device (data, preferences, content with the SDK's property
// list), a frame loop stepped by hand in exact steps of real time, the framework started with a
// scripted consent service, and every simulated plugin installed with zero latency unless a test
// scripts it otherwise.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/core/runtime.h"
#include "engine/core/runtime_state.h"
#include "engine/core/time.h"
#include "engine/prefs/player_prefs.h"
#include "framework/core/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/core/register_core_types.h"
#include "framework/privacy/i_consent_service.h"
#include "framework/threading/thread_utility.h"
#include "framework/utilities/type_registry.h"
#include "platform/admediation/mediation_sdk.h"
#include "platform/analytics/analytics_plugin.h"
#include "platform/attribution/attribution_sdk.h"
#include "platform/device/device_plugin.h"
#include "platform/java/java_bridge.h"
#include "platform/java/player_activity.h"
#include "platform/remoteconfig/remote_config_plugin.h"
#include "platform/social/social_sdk.h"
#include "sdk/ad_impression_tracker.h"
#include "sdk/ads_provider.h"
#include "sdk/analytics_tracker.h"
#include "sdk/android_utils.h"
#include "sdk/app_lovin_provider.h"
#include "sdk/banner_mechanism.h"
#include "sdk/firebase_manager.h"
#include "sdk/firebase_remote_config.h"
#include "sdk/i_firebase_messaging_service.h"
#include "sdk/register_sdk_types.h"
#include "sdk/sdk_integration.h"
#include "sdk/tq_sdk.h"
#include "sdk/whitelist_mechanism.h"
#include "tests/support/temp_dir.h"

namespace sdk_testing {

using Veldane::Privacy::ConsentStatus;
using Veldane::Privacy::ConsentType;
using Veldane::Privacy::ConsentViewResult;

// Statuses set by the test; asks are recorded and answered when the test says.
class FakeConsentService : public Veldane::CoreService, public virtual Veldane::Privacy::IConsentService {
public:
    // What a new service holds, as statuses stored in an earlier launch.
    static std::map<ConsentType, ConsentStatus>& Initial() {
        // The slot is picked by the map's type alone, so all callers share one map. The service
        // copies it once, when constructed; later edits do not reach it.
        return engine::RuntimeState<std::map<ConsentType, ConsentStatus>>();
    }

    StatusChangedEvent& ConsentStatusChanged() override { return changed; }
    ConsentStatus GetConsentStatus(ConsentType type) override {
        auto it = statuses.find(type);
        return it == statuses.end() ? ConsentStatus::Unknown : it->second;
    }
    // Stores without raising the change, so subscribers hear nothing; Decide does both.
    void SetConsentStatus(ConsentType type, ConsentStatus status) override { statuses[type] = status; }
    engine::Task<ConsentViewResult> AskForConsentAsync(ConsentType type) override {
        // Recorded before the failure check, so asked also lists the asks that fail.
        asked.push_back(type);
        if (failAsks) {
            engine::TaskCompletionSource<ConsentViewResult> failed;
            // The error travels inside an already failed task: the call itself returns normally,
            // and the caller meets the exception through the task.
            failed.TrySetException(std::make_exception_ptr(std::runtime_error("the popup broke")));
            return failed.GetTask();
        }
        pending.emplace_back();
        return pending.back().GetTask();
    }
    engine::Task<ConsentViewResult> OpenConsentManagementAsync() override {
        return engine::FromResult(ConsentViewResult(std::string("not configured")));
    }

    // Decides a type as the popup would: stores it and raises the change.
    void Decide(ConsentType type, ConsentStatus status) {
        // Stored before the event is raised, so a handler that calls GetConsentStatus already
        // reads the new status.
        statuses[type] = status;
        changed.Invoke(type, status);
    }
    void AnswerAsks() {
        // The list is moved out first because completing a task may run code that asks again; that
        // ask then lands in the emptied pending list and waits for the next AnswerAsks, instead of
        // changing the vector being walked. The answers carry no states and leave statuses as they
        // are.
        auto answering = std::move(pending);
        pending.clear();
        for (auto& source : answering)
            source.TrySetResult(ConsentViewResult(std::vector<Veldane::Privacy::ConsentState>{}));
    }

    std::map<ConsentType, ConsentStatus> statuses = Initial();
    std::vector<ConsentType> asked;
    bool failAsks = false;

protected:
    void InitializeService() override {}
    void DeinitializeService() override {}

private:
    StatusChangedEvent changed;
    std::vector<engine::TaskCompletionSource<ConsentViewResult>> pending;
};

// Gives the token a type of its own, since RuntimeState is looked up by type and a bare
// std::string would share its slot with any other string kept there.
struct InitialPushToken {
    std::string value;
};

// The push-messaging service, for uninstall tracking.
class FakeMessagingService : public Veldane::CoreService,
                             public virtual Veldane::Native::IFirebaseMessagingService {
public:
    engine::Event<>& MessageReceived() override { return message; }
    engine::Event<const std::string&>& TokenReceived() override { return token; }
    bool HasData() const override { return false; }
    std::string PushToken() const override { return pushToken; }
    std::map<std::string, std::string> GetData() const override { return {}; }
    void ClearNotifications() override {}
    void Fetch() override {}

    static std::string& InitialToken() { return engine::RuntimeState<InitialPushToken>().value; }
    std::string pushToken = InitialToken();
    // Public so that a test can announce a token. Raising it does not alter pushToken; a test that
    // needs both to agree sets both.
    engine::Event<const std::string&> token;

protected:
    void InitializeService() override {}
    void DeinitializeService() override {}

private:
    engine::Event<> message;
};

// A network provider whose readiness the test sets; it records every call in order.
class ScriptedProvider : public engine::Component, public Quorvel::HyperCasual::AdsProviderEvents {
public:
    static constexpr const char* kClassName = "ScriptedProvider";

    void Initialize(bool autoInterstitialCaching) override {
        calls.push_back("Initialize");
        autoCaching = autoInterstitialCaching;
    }
    void SetConsent(bool hasConsent) override {
        calls.push_back("SetConsent");
        consent = hasConsent;
    }
    void StartCachingInterstitial() override { calls.push_back("StartCachingInterstitial"); }
    // Ignores the placement, so one flag answers for all of them. The readiness queries add
    // nothing to calls, so tests can compare the whole list however often readiness is polled.
    bool IsInterstitialReady(const std::string&) override { return interstitialReady; }
    void ShowAdWithLocation(const std::string& placement) override {
        calls.push_back("ShowAdWithLocation:" + placement);
    }
    bool IsVideoAvailable(const std::string&) override { return videoReady; }
    bool IsVideoShowed() override { return videoShowing; }
    void ShowVideo(const std::string& placement) override { calls.push_back("ShowVideo:" + placement); }
    void ShowBanner() override {
        calls.push_back("ShowBanner");
        // Raised inside the call, as if the banner came on screen at once; HideBanner raises no
        // event.
        BannerShowEvent().Invoke();
    }
    void HideBanner() override { calls.push_back("HideBanner"); }

    std::vector<std::string> calls;
    bool interstitialReady = false;
    bool videoReady = false;
    bool videoShowing = false;
    // Empty until SetConsent is called, which tells a provider that was never informed from one
    // that was told false.
    std::optional<bool> consent;
    std::optional<bool> autoCaching;
};

// Runs a hook in its Update, to call the facade from inside a frame.
class FrameHook : public engine::Component {
public:
    std::function<void()> onUpdate;
    void Update() override {
        // Runs once: exchange empties onUpdate before the call, so a hook may set a new one from
        // inside itself for the next Update, while the running function stays alive as a
        // temporary.
        if (onUpdate) std::exchange(onUpdate, {})();
    }
};

inline const char* kRequiredKeys = R"(
  <key>Facebook_appId</key><string>social-app</string>
  <key>AppsFlyer_appId</key><string>attribution-app</string>
  <key>AppsFlyer_devKey</key><string>attribution-key</string>)";

class SdkTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 0.125f;  // exact in binary, so real time adds up without drift

    void SetUp() override {
        engine::Debug::SetEchoToStderr(false);
        // The content path is process-wide, so it is kept here and put back in TearDown.
        previousContent = engine::Application::ContentPath();
        engine::Application::SetDataRoot(dir.path() / "device");
        engine::Application::SetContentPath(dir.path() / "content");
        engine::Application::SetIdentity("com.veldane.mower", "1.0.0");
        // An empty store in the temporary folder makes each test begin as a first launch; a test
        // of a later launch writes the preference itself.
        engine::PlayerPrefs::Open(dir.path() / "prefs");
        WriteCoreConfig();
        WritePropertyList("");
        runtime = std::make_unique<engine::Runtime>();
        // Answers inside the call that the network is reachable, so the machine's real connection
        // plays no part.
        Quorvel::HyperCasual::AnalyticsTracker::SetConnectivityProbe(
            [](std::function<void(bool)> done) { done(true); });
        InstallPlugins();
        RegisterTypes();
    }

    void TearDown() override {
        // The runtime goes first, while the preferences and the content path it was used with are
        // still in place.
        runtime.reset();
        // The cached configuration came from this test's folder and must not be carried into the
        // next test.
        Veldane::Config::ConfigTools::ResetConfigCache();
        engine::PlayerPrefs::Close();
        engine::Application::SetContentPath(previousContent);
        engine::Debug::SetEchoToStderr(true);
    }

    void InstallPlugins() {
        platform::remoteconfig::RemoteConfigSettings remote;
        remote.latencySeconds = 0;
        platform::remoteconfig::RemoteConfigPlugin::Install(remote, {});
        platform::analytics::AnalyticsSettings analytics;
        analytics.latencySeconds = 0;
        analytics.journal = false;
        platform::analytics::AnalyticsPlugin::Install(analytics);
        platform::attribution::AttributionSettings attribution;
        // Conversion data does not arrive unless a test scripts it, so a start that waits for
        // attribution runs into its time-out by default.
        attribution.conversion = platform::simulation::AnswerMode::Silent;
        platform::attribution::AttributionSdk::Install(attribution);
        platform::social::SocialSettings social;
        social.latencySeconds = 0;
        platform::social::SocialSdk::Install(social);
        platform::device::DevicePlugin::Install({});
        activity = platform::java::PlayerActivity::Install({});
    }

    // The fake services are known to the framework; a test starts it with `StartFramework`.
    void RegisterTypes() {
        using Veldane::Reflection::TypeRegistry;
        Veldane::RegisterCoreTypes();
        Quorvel::HyperCasual::RegisterSdkTypes();
        TypeRegistry::Register<Veldane::Privacy::IConsentService>("Veldane.Privacy.IConsentService")
            .Interface()
            .Implements<Veldane::ICoreService>();
        TypeRegistry::Register<FakeConsentService>("Test.FakeConsentService")
            .Base<Veldane::CoreService>()
            .Implements<Veldane::Privacy::IConsentService>();
        TypeRegistry::Register<FakeMessagingService>("Test.FakeMessagingService")
            .Base<Veldane::CoreService>()
            .Implements<Veldane::Native::IFirebaseMessagingService>();
    }

    // Starts the framework, which creates the scripted services holding `statuses`.
    FakeConsentService& StartFramework(std::map<ConsentType, ConsentStatus> statuses = {}) {
        // Must come before Create and Initialize, because the service copies Initial while it is
        // constructed.
        FakeConsentService::Initial() = std::move(statuses);
        Core::Create();
        Core::Initialize();
        consent = std::dynamic_pointer_cast<FakeConsentService>(
            Core::GetService<Veldane::Privacy::IConsentService>());
        if (!consent) throw std::logic_error("the scripted consent service did not start");
        return *consent;
    }
    // Profiling is left Unknown, which lets tests decide it later as a change that should start
    // nothing new.
    FakeConsentService& StartFrameworkGranted() {
        return StartFramework({{ConsentType::PrivacyPolicy, ConsentStatus::Granted},
                               {ConsentType::Analytics, ConsentStatus::Granted},
                               {ConsentType::AdvertisingIdentifier, ConsentStatus::Granted}});
    }

    void WriteCoreConfig() {
        // Automatic initialisation is off so that the framework starts when StartFramework says
        // so, which lets a test bring up the facade first.
        dir.Write("content/resources/Core/config.json",
                  R"({"servicesFacade":{"initializeCoreAutomatically":false,"servicesConfig":{},)"
                  R"("ignoredInitializationFailureTypes":[]},"diagnostics":{"throwExceptions":true},)"
                  R"("inputConfig":{"createEventSystem":false}})");
        Veldane::Config::ConfigTools::ResetConfigCache();
    }
    // The SDK's local configuration with the required keys and `entries` (plist key/value XML).
    void WritePropertyList(const std::string& entries, bool withRequired = true) {
        // Replaces the whole file, so entries from an earlier call are gone. The entries are
        // pasted in as raw XML after the required keys.
        dir.Write("content/resources/Android/AndroidConfiguration.plist",
                  std::string(R"(<?xml version="1.0"?><plist version="1.0"><dict>)") +
                      (withRequired ? kRequiredKeys : "") + entries + "</dict></plist>");
    }
    static std::string Entry(const std::string& key, const std::string& value) {
        return "<key>" + key + "</key><string>" + value + "</string>";
    }

    // A mediation provider of the scripted kind, created at the ad start.
    void UseScriptedProvider() {
        Quorvel::HyperCasual::TQSDK::SetMediationProvider(
            {ScriptedProvider::kClassName,
             [this](engine::GameObject& object) -> Quorvel::HyperCasual::IAdsProvider* {
                 // Runs only when the facade builds its provider, so this field stays null until
                 // the ad start. The game object owns the component.
                 provider = object.AddComponent<ScriptedProvider>();
                 return provider;
             }});
    }

    void Step() { runtime->Step(kFrame); }
    void RunFor(double seconds) {
        // Only whole frames are stepped, so an uneven time rounds up: 1.0 s takes 8 steps, while
        // 0.3 s takes 3 and lasts 0.375 s.
        const double end = Now() + seconds;
        while (Now() < end) Step();
    }
    // Steps until `done` or `limit` seconds have passed; true when done.
    bool RunUntil(const std::function<bool()>& done, double limit = 30.0) {
        const double end = Now() + limit;
        while (!done() && Now() < end) Step();
        // Asked once more so that a condition met by the very last step still counts. It may thus
        // be called again after it was true and should have no side effects.
        return done();
    }
    // Tests compare this directly with delays in seconds, which needs a facade started close to
    // time zero.
    double Now() const { return runtime->GetTime().realtimeSinceStartup; }

    // The real time at which the ad start began, once it has.
    void WatchAdStart() {
        // Subscribe before the ad start can happen, since a missed event leaves adStartAt empty.
        adStartWatch =
            Quorvel::HyperCasual::TQSDK::InitializationStartEvent.Subscribe([this] { adStartAt = Now(); });
    }

    static std::vector<std::string> Events() { return platform::analytics::AnalyticsPlugin::EventNames(); }
    static int EventCount(const std::string& name) {
        int n = 0;
        for (const auto& e : Events()) n += e == name;
        return n;
    }
    // The user properties set, in order, as "name=value".
    static std::vector<std::string> Properties() {
        std::vector<std::string> out;
        for (const auto& call : platform::analytics::AnalyticsPlugin::Calls().CallsTo("setUserProperty"))
            out.push_back(call.args[0].AsString() + "=" + call.args[1].AsString());
        return out;
    }
    // A text parameter of the n-th logged event of that name; nothing when it has none.
    static std::optional<std::string> EventParameter(const std::string& event, const std::string& key,
                                                     int nth = 0) {
        for (const auto& call : platform::analytics::AnalyticsPlugin::Calls().CallsTo("logEvent")) {
            // The short circuit lets the decrement run only for events of the right name. With nth
            // = 1 the first match sees 1 and is skipped, leaving 0; the second sees 0 and is read.
            if (call.args[0].AsString() != event || nth-- > 0) continue;
            if (call.args.size() < 2) return std::nullopt;
            const auto& bundle = call.args[1].AsObject();
            // Checked first so that a missing key gives nothing, whatever getString would answer
            // for it.
            if (!bundle.Call("containsKey", {key}).AsBool()) return std::nullopt;
            return bundle.Call("getString", {key}).AsString();
        }
        return std::nullopt;
    }

    engine::testing::TempDir dir;
    std::filesystem::path previousContent;
    std::unique_ptr<engine::Runtime> runtime;
    engine::LogCapture log;
    std::shared_ptr<FakeConsentService> consent;
    std::shared_ptr<platform::java::PlayerActivity> activity;
    ScriptedProvider* provider = nullptr;
    std::optional<double> adStartAt;
    engine::Subscription adStartWatch;
};

// The kinds of the first `banners` banners the rotation puts on screen, 'c' cross-promotion and
// 'n' network, with the real time between the first two; `step` advances the game, `limit`
// bounds the wait in real seconds.
struct BannerRotation {
    std::string kinds;
    double period = 0;
};

inline BannerRotation RotateBanners(int banners, double limit, const std::function<double()>& now,
                                    const std::function<void()>& step) {
    BannerRotation r;
    // The facade must have created the banner mechanism before this call, since the pointer is
    // used right away.
    auto* banner = BannerMechanism::Instance();
    Quorvel::HyperCasual::TQSDK::ShowBanner();
    int seen = 0;
    double first = 0;
    const double end = now() + limit;
    while (static_cast<int>(r.kinds.size()) < banners && now() < end) {
        // Each rise of the count adds one letter. The timing needs a count that starts at 0, so
        // that it reads 1 for the first banner and 2 for the second. If those appear at 1.0 s and
        // 31.0 s, period is 30.0; with fewer than two it stays 0.
        if (banner->Count() > seen) {
            seen = banner->Count();
            r.kinds += banner->ZeltOnScreen() ? 'c' : 'n';
            if (seen == 1) first = now();
            if (seen == 2) r.period = now() - first;
        }
        // Stepping after the check means a banner shown by ShowBanner itself is timed before the
        // clock moves.
        step();
    }
    return r;
}

}  // namespace sdk_testing
