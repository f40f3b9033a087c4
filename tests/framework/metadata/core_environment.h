#pragma once
// A simulated phone with the framework on it, for the tests of the framework services that run
// inside `Core`: a temporary data directory and preference store, a frame loop, the Java bridge
// with the advertisements, privacy-popup and locale plugins installed (zero latency; the popup
// waits for the test to accept it), the modules' types registered, and a built-in configuration
// written by the test. `Pump` steps frames until a condition holds, waiting (bounded) for the
// plugins' threads between frames, so nothing depends on wall time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/core/runtime.h"
#include "engine/prefs/player_prefs.h"
#include "framework/advertisements/register_advertisements_types.h"
#include "framework/core/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/core/register_core_types.h"
#include "framework/metadata/register_metadata_types.h"
#include "framework/metadata/system_locale_provider.h"
#include "framework/privacy/register_privacy_types.h"
#include "framework/threading/thread_utility.h"
#include "platform/advertisements/native_advertisements_plugin.h"
#include "platform/java/java_bridge.h"
#include "platform/locale/locale_plugin.h"
#include "platform/privacy/privacy_popup_plugin.h"
#include "tests/support/temp_dir.h"

namespace Veldane::testing {

class CoreEnvironment : public ::testing::Test {
protected:
    // Consent views for the privacy-policy popup (23) and the advertising identifier (8), both
    // asked for automatically, statuses in the preference store.
    static constexpr const char* kStandardConsent = R"("consent": {
        "consentTypeViewConfigurations": [
          {"consentType": "PrivacyPolicy, Analytics, Profiling, Over16YearsOld",
           "consentViewTypeName": "Veldane.Privacy.PrivacyPolicyView", "askForConsentAutomatically": true},
          {"consentType": "AdvertisingIdentifier",
           "consentViewTypeName": "Veldane.Privacy.AdvertisingIdentifierConsentView", "askForConsentAutomatically": true}
        ],
        "consentManagementViewTypeName": "",
        "consentStatusDataTypeName": "Veldane.Privacy.Data.PlayerPrefsConsentStatusData"
      })";
    static constexpr const char* kStandardMetadata = R"("core_applicationMetadata": {
        "privacyPolicyUrl": "https://publisher.example/privacy", "termsOfServiceUrl": "https://publisher.example/terms"
      })";

    void SetUp() override {
        engine::Debug::SetEchoToStderr(false);
        previousContent = engine::Application::ContentPath();
        engine::Application::SetDataRoot(dir.path() / "data");
        std::filesystem::create_directories(engine::Application::PersistentDataPath());
        std::filesystem::create_directories(dir.path() / "prefs");
        engine::PlayerPrefs::Open(dir.path() / "prefs");
        NewRuntime();
        RegisterCoreTypes();
        RegisterMetadataTypes();
        RegisterAdvertisementsTypes();
        RegisterPrivacyTypes();
    }

    void TearDown() override {
        platform::NativeAdvertisementsPlugin::Uninstall();
        platform::PrivacyPopupPlugin::Uninstall();
        platform::LocalePlugin::Uninstall();
        advertisements.reset();
        popup.reset();
        locale.reset();
        runtime.reset();
        Config::ConfigTools::ResetConfigCache();
        engine::PlayerPrefs::Close();
        engine::Application::SetContentPath(previousContent);
        engine::Debug::SetEchoToStderr(true);
    }

    // Writes the built-in configuration with the given nodes (JSON members, comma-separated) and
    // starts the framework as the program does after the first scene.
    void Start(const std::string& nodes) {
        WriteConfig(nodes);
        Metadata::SystemLocaleProvider::Initialize();
        Core::Create();
        Core::Initialize([this](bool success) { started = success ? 1 : 0; });
    }

    void WriteConfig(const std::string& nodes) {
        std::string text = R"({"servicesFacade":{"initializeCoreAutomatically":false,"servicesConfig":{)" +
                           servicesConfig + R"(}},"diagnostics":{"throwExceptions":true},)" +
                           R"("inputConfig":{"createEventSystem":false},)" +
                           // Tests read the services' informational lines, which a release
                           // build's default filter leaves out.
                           R"("logger":{"releaseBuildFilterSettings":{"typeFilter":7}})";
        if (!nodes.empty()) text += "," + nodes;
        text += "}";
        dir.Write("content/resources/Core/config.json", text);
        engine::Application::SetContentPath(dir.path() / "content");
        Config::ConfigTools::ResetConfigCache();
    }

    // The process ends and starts again on the same device: the preference store stays, and the
    // phone's plugins are installed again.
    void Relaunch(const std::string& nodes) {
        NewRuntime();
        started = -1;
        Start(nodes);
    }

    // Steps frames of `dt` until `done` holds; false after `frames` frames.
    bool Pump(const std::function<bool()>& done, int frames = 60, float dt = 0.1f) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            WaitForPlugins();
            runtime->Step(dt);
        }
        return done();
    }
    void Frames(int count, float dt = 0.1f) {
        Pump([] { return false; }, count, dt);
    }
    void WaitForPlugins() {
        if (advertisements) {
            EXPECT_TRUE(advertisements->WaitUntilIdle());
        }
        if (popup) {
            EXPECT_TRUE(popup->WaitUntilIdle());
        }
    }

    template <typename T>
    std::shared_ptr<T> Service() {
        return Core::GetService<T>();
    }

    engine::testing::TempDir dir;
    std::filesystem::path previousContent;
    std::unique_ptr<engine::Runtime> runtime;
    std::shared_ptr<platform::NativeAdvertisementsPlugin> advertisements;
    std::shared_ptr<platform::PrivacyPopupPlugin> popup;
    std::shared_ptr<platform::LocalePlugin> locale;
    std::string servicesConfig;  // the inside of "servicesConfig"
    engine::LogCapture log;
    int started = -1;

    // A new process on the same device: a fresh runtime and the phone's plugins installed in it,
    // with the device's settings as they were.
    void NewRuntime() {
        platform::NativeAdvertisementsSettings adverts;
        adverts.latencySeconds = 0;
        if (advertisements) adverts = advertisements->Settings();
        std::optional<platform::LocalePlugin::Locale> device{{"en", "US"}};
        if (locale) device = locale->Default();
        advertisements.reset();
        popup.reset();
        locale.reset();
        runtime.reset();
        runtime = std::make_unique<engine::Runtime>();
        Utility::ThreadUtility::SetMainThreadId();
        advertisements = platform::NativeAdvertisementsPlugin::Install(adverts);
        popup = platform::PrivacyPopupPlugin::Install(platform::PrivacyPopupSettings{false, 0});
        locale = platform::LocalePlugin::Install({"en", "US"});
        if (device)
            locale->SetDefault(device->language, device->country);
        else
            locale->SetNoDefault();
    }
};

}  // namespace Veldane::testing
