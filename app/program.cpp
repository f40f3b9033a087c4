#include "app/program.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/scenes.h"
#include "crosspromo/service/register_cross_promo_types.h"
#include "crosspromo/zelt/register_zelt_types.h"
#include "engine/anim/animator_system.h"
#include "engine/audio/audio_system.h"
#include "engine/backend/desktop_backend.h"
#include "engine/core/application.h"
#include "engine/core/asset_bundle.h"
#include "engine/core/debug.h"
#include "engine/core/json_reader.h"
#include "engine/core/localization.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/input/input_system.h"
#include "engine/net/exchanges_in_flight.h"
#include "engine/physics/physics.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/render_system.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/ui_system.h"
#include "framework/advertisements/register_advertisements_types.h"
#include "framework/assets/register_assets_types.h"
#include "framework/core/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/core/register_core_types.h"
#include "framework/metadata/register_metadata_types.h"
#include "framework/metadata/system_locale_provider.h"
#include "framework/native/streaming_assets_reader.h"
#include "framework/privacy/register_privacy_types.h"
#include "framework/threading/thread_utility.h"
#include "framework/utilities/application.h"
#include "game/world/island_catalog.h"
#include "platform/admediation/mediation_sdk.h"
#include "platform/adoverlay/ad_overlay.h"
#include "platform/advertisements/native_advertisements_plugin.h"
#include "platform/analytics/analytics_plugin.h"
#include "platform/attribution/attribution_sdk.h"
#include "platform/device/device_plugin.h"
#include "platform/gameanalytics/game_analytics_sdk.h"
#include "platform/haptics/haptics.h"
#include "platform/haptics/haptics_settings.h"
#include "platform/java/player_activity.h"
#include "platform/java/plugin_thread.h"
#include "platform/locale/locale_plugin.h"
#include "platform/privacy/privacy_popup_overlay.h"
#include "platform/privacy/privacy_popup_plugin.h"
#include "platform/remoteconfig/remote_config_plugin.h"
#include "platform/remoteconfig/remote_config_settings.h"
#include "platform/social/social_sdk.h"
#include "platform/storereview/review_manager.h"
#include "platform/storereview/store_review_settings.h"
#include "platform/webview/web_view_plugin.h"
#include "sdk/register_sdk_types.h"
#include "sdk/sdk_integration.h"

namespace app {
namespace {

volatile std::sig_atomic_t stopSignal = 0;

void OnStopSignal(int signal) {
    stopSignal = signal;
}

// Reported on the console and, once the log is open, in the log.
void Fail(const std::string& text) {
    std::fprintf(stderr, "mower: %s\n", text.c_str());
    engine::Debug::LogError(text);
}

}  // namespace

Program::Program(Options o) : options(std::move(o)) {}

Program::~Program() {
    backend.reset();
    runtime.reset();
    engine::PlayerPrefs::Close();
    engine::Debug::SetLogFile({});
    if (lockFile >= 0) close(lockFile);
}

// One program per data directory: two would each believe their own wallet. The lock is the
// kernel's, so it goes with the process however it ends, and it leaves the store itself free for
// `sqlite3` to read.
int Program::LockDataDirectory() {
    const std::filesystem::path file = options.dataDir / kLockFileName;
    lockFile = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFile < 0) {
        std::fprintf(stderr, "mower: cannot use the data directory %s (%s)\n", options.dataDir.c_str(),
                     std::strerror(errno));
        return 1;
    }
    if (flock(lockFile, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK)
            std::fprintf(stderr, "mower: another mower is running on %s\n", options.dataDir.c_str());
        else
            std::fprintf(stderr, "mower: cannot lock the data directory %s (%s)\n", options.dataDir.c_str(),
                         std::strerror(error));
        return 1;
    }
    return 0;
}

int Program::Setup() {
    std::error_code ec;
    // Nothing of this run touches the directory (not even its log) before it holds the lock.
    std::filesystem::create_directories(options.dataDir, ec);
    if (ec) {
        std::fprintf(stderr, "mower: cannot use the data directory %s (%s)\n", options.dataDir.c_str(),
                     ec.message().c_str());
        return 1;
    }
    if (int code = LockDataDirectory()) return code;
    engine::Application::SetDataRoot(options.dataDir);
    for (auto& dir :
         {engine::Application::PersistentDataPath(), engine::Application::DataPath(),
          engine::Application::TemporaryCachePath(), engine::Application::StreamingAssetsPath()}) {
        std::filesystem::create_directories(dir, ec);
        if (ec) {
            std::fprintf(stderr, "mower: cannot use the data directory %s (%s: %s)\n",
                         options.dataDir.c_str(), dir.c_str(), ec.message().c_str());
            return 1;
        }
    }
    engine::Debug::SetLogFile(options.dataDir / "engine.log");
    if (!options.contentDir.empty()) {
        if (!std::filesystem::is_directory(options.contentDir, ec)) {
            Fail("the content directory " + options.contentDir.string() + " does not exist");
            return 1;
        }
        engine::Application::SetContentPath(options.contentDir);
    }
    // Without a usable built-in configuration the framework never starts and the game would sit on
    // its boot screen for good.
    if (std::string problem = Veldane::Config::ConfigTools::BuiltInConfigProblem(); !problem.empty()) {
        const auto file = engine::Application::ContentPath() / "resources" /
                          std::string(Veldane::Config::ConfigTools::RelativeConfigPath);
        Fail("the built-in configuration " + file.string() + " cannot be used: " + problem);
        return 1;
    }
    // Without an island to play the game would run every frame on its boot screen.
    const auto islands = engine::Application::ContentPath() / "islands";
    if (std::string problem = IslandCatalog::ListProblem(islands); !problem.empty()) {
        Fail("the island list " + (islands / "islands.json").string() + " cannot be used: " + problem);
        return 1;
    }
    engine::Random::InitState(
        options.seedGiven
            ? options.seed
            : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    engine::PlayerPrefs::Open(engine::Application::PersistentDataPath());
    ApplyDeviceSettings();

    runtime = std::make_unique<engine::Runtime>();
    // Every engine facility exists from the first frame, before any game code asks for one.
    engine::InputSystem::Get();
    engine::ui::UiSystem::Get();
    engine::Physics::World();
    engine::TweenManager::Install();
    engine::AnimatorSystem::Install();
    engine::AudioSystem::Install();
    engine::RenderSystem::Ensure();
    // Headless runs are reproducible: every clock advances by the fixed frame time, the device
    // clock from --start-time.
    auto start = options.startTime.value_or(std::chrono::system_clock::now());
    engine::Runtime* r = runtime.get();
    runtime->SetDeviceClock([r, start] {
        return start + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                           std::chrono::duration<double>(r->GetTime().realtimeSinceStartup));
    });

    if (!options.inputFile.empty()) {
        replay = LoadReplay(options.inputFile);
        for (auto& e : replay.errors) engine::Debug::LogError("Input replay: " + e);
    }
    return 0;
}

void Program::ApplyDeviceSettings() {
    // The system language comes from the process locale, as a phone's comes from its settings.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value && std::string(value) != "C" && std::string(value) != "POSIX") {
            engine::Application::SetSystemLanguage(engine::LocalizationSettings::LanguageForCode(value));
            break;
        }
    }
    // The simulated phone's settings; a missing or broken file leaves the defaults.
    auto file = engine::Application::ContentPath() / "platform.json";
    std::ifstream in(file);
    if (!in) return;
    std::string error = "not an object";
    auto json = engine::JsonReader::Parse(in, &error);
    if (json.is_discarded() || !json.is_object()) {
        engine::Debug::LogError(file.string() + " is not a JSON object (" + error +
                                "); using the default device settings");
        return;
    }
    platformSettings = json;
    if (auto it = json.find("internetReachable"); it != json.end()) {
        if (it->is_boolean())
            engine::Application::SetInternetReachability(
                it->get<bool>() ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                                : engine::NetworkReachability::NotReachable);
        else
            engine::Debug::LogError("platform.json: internetReachable must be true or false");
    }
}

// The simulated phone's plugins, each from its own section of platform.json (absent: defaults).
void Program::InstallPlatform() {
    auto section = [this](const char* name) {
        auto it = platformSettings.find(name);
        return it != platformSettings.end() ? *it : nlohmann::json::object();
    };
    platform::java::InstallPlayerActivity(section("activity"));
    platform::InstallLocale(section("locale"));
    platform::InstallNativeAdvertisements(section("advertisingIdentifier"));
    platform::InstallPrivacyPopup(section("privacyPopup"), options.headless);
    auto remote = platform::remoteconfig::RemoteConfigSettings::FromJson(section("remoteConfig"));
    if (!options.remoteConfigFile.empty()) remote.valuesFile = options.remoteConfigFile;
    platform::remoteconfig::RemoteConfigPlugin::Install(remote);
    platform::analytics::AnalyticsPlugin::Install(
        platform::analytics::AnalyticsSettings::FromJson(section("analytics")));
    platform::attribution::AttributionSdk::Install(
        platform::attribution::AttributionSettings::FromJson(section("attribution")));
    auto mediation = platform::admediation::MediationSettings::FromJson(section("adMediation"));
    // Headless, nobody closes an ad: it answers by its script.
    if (options.headless) mediation.waitForPlayer = false;
    platform::admediation::MediationSdk::Install(mediation);
    platform::webview::WebViewPlugin::Install(
        platform::webview::WebViewSettings::FromJson(section("webView"), options.headless));
    platform::social::SocialSdk::Install(platform::social::SocialSettings::FromJson(section("social")));
    platform::device::DevicePlugin::Install(platform::device::DeviceSettings::FromJson(section("device")));
    platform::haptics::Haptics::Configure(platform::haptics::HapticsSettings::FromJson(section("haptics")));
    platform::storereview::ReviewManager::Configure(
        platform::storereview::StoreReviewSettings::FromJson(section("storeReview")));
    platform::gameanalytics::GameAnalyticsSdk::Install(
        platform::gameanalytics::GameAnalyticsSettings::FromJson(section("gameAnalytics")));
    Quorvel::HyperCasual::SDKIntegration::SetGameAnalyticsStart(
        [] { platform::gameanalytics::GameAnalyticsSdk::Initialize(); });
}

void Program::FeedReplay() {
    auto* input = engine::InputSystem::Get();
    double now = runtime->GetTime().realtimeSinceStartup;
    // The file speaks in pixels of a 1080 x 1920 phone; the screen may be another size.
    const float height = static_cast<float>(engine::Screen::Height());
    const float scaleX = static_cast<float>(engine::Screen::Width()) / 1080.0f;
    const float scaleY = height / 1920.0f;
    while (nextReplayEvent < replay.events.size() && replay.events[nextReplayEvent].seconds <= now) {
        const ReplayEvent& e = replay.events[nextReplayEvent++];
        engine::TouchPhase phase = engine::TouchPhase::Began;
        switch (e.phase) {
            case ReplayPhase::Began:
                phase = engine::TouchPhase::Began;
                break;
            case ReplayPhase::Moved:
                phase = engine::TouchPhase::Moved;
                break;
            case ReplayPhase::Stationary:
                phase = engine::TouchPhase::Stationary;
                break;
            case ReplayPhase::Ended:
                phase = engine::TouchPhase::Ended;
                break;
        }
        // The file counts y from the top; the engine from the bottom.
        input->QueueTouch(e.finger, phase, {e.x * scaleX, height - e.y * scaleY});
    }
}

int Program::Run() {
    if (int code = Setup()) return code;
    // A window unless headless; headless runs draw off screen only for a screenshot.
    if (!options.headless || !options.screenshotFile.empty()) {
        engine::backend::DesktopOptions desktop;
        desktop.offscreen = options.headless;
        desktop.audio = !options.headless;
        desktop.vsync = true;
        backend = engine::backend::DesktopBackend::Create(desktop);
        if (!backend && !options.headless) {
            engine::Debug::LogWarning("No window could be opened; running headless");
            options.headless = true;
        }
        if (backend && !options.screenshotFile.empty() && options.frames)
            backend->ScreenshotAtFrame(options.screenshotFile, *options.frames);
    }
    // A headless run with no screenshot shows its frames to no one: no drawing work at all.
    if (options.headless && options.screenshotFile.empty())
        if (engine::RenderSystem* render = engine::RenderSystem::Current()) render->SetDrawNothing(true);
    // The framework: its types, the path cache before the first scene, and after it the main
    // thread and `Core`, which loads its configuration and starts its services.
    Veldane::RegisterCoreTypes();
    Veldane::RegisterMetadataTypes();
    Veldane::RegisterAdvertisementsTypes();
    Veldane::RegisterPrivacyTypes();
    Veldane::RegisterAssetsTypes();
    Veldane::RegisterCrossPromoTypes();
    Veldane::RegisterZeltTypes();
    Quorvel::HyperCasual::RegisterSdkTypes();
    InstallPlatform();
    // Files inside the package are read through the phone's bridge, as the framework expects.
    Veldane::Utility::InstallStreamingAssetsReader();
    Veldane::Orvin::Application::InstallLoadHook();
    Veldane::Metadata::SystemLocaleProvider::InstallLoadHook();
    engine::Application::AddLoadHook(engine::LoadHook::AfterSceneLoad, [this] {
        Veldane::Utility::ThreadUtility::SetMainThreadId();
        // The phone's own popups are drawn over the game wherever someone can see them.
        if (backend) platform::PrivacyPopupOverlay::Install();
        if (backend) platform::AdOverlay::Install();
        Core::Create();
    });
    // A window turns these into a quit of its own; a headless run ends the frame it is in first.
    if (options.headless) {
        std::signal(SIGINT, OnStopSignal);
        std::signal(SIGTERM, OnStopSignal);
    }
    engine::Application::RunLoadHooks(engine::LoadHook::AfterAssembliesLoaded);
    RegisterScenes(runtime->Scenes());
    engine::Application::RunLoadHooks(engine::LoadHook::BeforeSceneLoad);
    runtime->Scenes().LoadScene(0);
    bool firstSceneLoaded = false;
    const bool realTime = !options.headless;
    auto last = std::chrono::steady_clock::now();
    for (int64_t frame = 0; !options.frames || frame < *options.frames; ++frame) {
        if (backend) backend->PollEvents();
        if (!replay.events.empty()) FeedReplay();
        // Plugin answers that are due land before the frame that should see them, so headless
        // runs repeat exactly.
        platform::java::PluginThread::WaitUntilAllIdle();
        if (!realTime) {
            // An exchange (promotion queue, creative download, tracking call) takes no simulated
            // time: the frame that sees its answer is the same whatever the network's speed. The
            // exchanges carry their own time-outs; this bound only guards against a stuck one.
            engine::net::ExchangesInFlight::WaitUntilNone(std::chrono::minutes(3));
            engine::AssetBundle::WaitForPendingLoads(std::chrono::minutes(1));
        }
        float dt = static_cast<float>(options.dt);
        if (realTime) {
            // A window runs on the wall clock; a long stall (a dragged window) counts as one
            // tenth of a second so the game does not jump.
            const auto now = std::chrono::steady_clock::now();
            dt = std::clamp(std::chrono::duration<float>(now - last).count(), 0.0f, 0.1f);
            last = now;
        }
        runtime->Step(dt);
        if (backend) backend->EndFrame();
        if (!firstSceneLoaded) {
            firstSceneLoaded = true;
            engine::Application::RunLoadHooks(engine::LoadHook::AfterSceneLoad);
        }
        if (runtime->QuitRequested()) break;
        if (stopSignal) {
            engine::Debug::Log(std::string("Stopped by ") + (stopSignal == SIGINT ? "SIGINT" : "SIGTERM"));
            break;
        }
    }
    engine::Debug::Log("Stopped after " + std::to_string(runtime->FrameCount()) + " frames");
    // The game asked to end because it cannot go on (an island it cannot play); it logged why.
    if (int code = runtime->ExitCode()) return code;
    if (!options.screenshotFile.empty() && !(backend && backend->ScreenshotTaken())) {
        engine::Debug::LogError("The screenshot " + options.screenshotFile.string() + " was not written");
        return 1;
    }
    return 0;
}

}  // namespace app
