/*
 * Checks how stored switches become live audio, music and haptic state, and how the settings panel
 * drives its animator, tester button and links. Initialize reads three integers from PlayerPrefs
 * into static switches and from there into the haptic manager and the listener volume; the setters
 * change the stored value and the live state together. This state and the URL launcher are shared
 * by the whole process, so the tests set what they depend on first, and the toggle fixture takes
 * its launcher away again when it ends.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_listener.h"
#include "engine/core/application.h"
#include "engine/net/url_opener.h"
#include "game/screens/settings_toggle.h"
#include "tests/game/progression/progression_test_support.h"

namespace progression::testing {
namespace {

using engine::PlayerPrefs;
using Handler = WorldGameSettingsHandler;

class SettingsTest : public ProgressionTest {};

TEST_F(SettingsTest, InitializeAppliesTheStoredSwitches) {
    struct Case {
        std::optional<int> volume, music, haptic;  // absent when nullopt
        bool audioOn, musicOn, hapticOn;
        // The listener is silent only when sound and music are both off. With volume 0 and music 1
        // it stays at 1, because muting it would silence the music as well; with both at 0 it
        // drops to 0.
        float listenerVolume;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, true, true, true, 1.f},
        {0, 1, 1, false, true, true, 1.f},
        {1, 0, 0, true, false, false, 1.f},
        {0, 0, 1, false, false, true, 0.f},
        {2, -1, 5, false, false, false, 0.f},  // only 1 means on
    };
    for (const Case& c : cases) {
        // A nullopt skips its SetInt, so the key must really be missing. A value left from earlier
        // would be read in its place and the default of on would go untested.
        PlayerPrefs::DeleteAll();
        if (c.volume) PlayerPrefs::SetInt("VolumeEnabled", *c.volume);
        if (c.music) PlayerPrefs::SetInt("MusicEnabled", *c.music);
        if (c.haptic) PlayerPrefs::SetInt("HapticEnabled", *c.haptic);
        Handler::Initialize();
        EXPECT_EQ(Handler::IsAudioEnabled, c.audioOn);
        EXPECT_EQ(Handler::IsMusicEnabled, c.musicOn);
        EXPECT_EQ(Handler::IsHapticEnabled, c.hapticOn);
        EXPECT_EQ(HapticManager::IsActive(), c.hapticOn);
        EXPECT_EQ(engine::AudioListener::Volume(), c.listenerVolume);
    }
}

TEST_F(SettingsTest, SettersStoreTheSwitchAndApplyItAtOnce) {
    // The language is set before Initialize because that call copies it into CurrentLanguage.
    engine::Application::SetSystemLanguage("French");
    Handler::Initialize();
    EXPECT_EQ(Handler::CurrentLanguage, "French");
    std::vector<bool> musicEvents;
    // Subscribed after Initialize, so the list holds only what the two music setter calls below
    // raise.
    auto subscription =
        Handler::OnMusicEnabledStatusChanged.Subscribe([&](bool on) { musicEvents.push_back(on); });

    Handler::SetVolumeActivationStatus(false);
    // The fallback of -1 tells a stored 0 from a key that was never written; the same holds for
    // the checks on the other two keys.
    EXPECT_EQ(PlayerPrefs::GetInt("VolumeEnabled", -1), 0);
    EXPECT_FALSE(Handler::IsAudioEnabled);
    Handler::SetMusicActivationStatus(false);
    EXPECT_EQ(PlayerPrefs::GetInt("MusicEnabled", -1), 0);
    EXPECT_FALSE(Handler::IsMusicEnabled);
    EXPECT_EQ(engine::AudioListener::Volume(), 0.f);
    Handler::SetHapticActivationStatus(false);
    EXPECT_EQ(PlayerPrefs::GetInt("HapticEnabled", -1), 0);
    EXPECT_FALSE(HapticManager::IsActive());

    // Sound is still off at this point, so music alone must bring the listener back from 0 to 1.
    Handler::SetMusicActivationStatus(true);
    EXPECT_EQ(PlayerPrefs::GetInt("MusicEnabled", -1), 1);
    EXPECT_EQ(engine::AudioListener::Volume(), 1.f);
    EXPECT_EQ(musicEvents, (std::vector<bool>{false, true}));
    // The system language is application-wide and would otherwise stay French for later tests.
    engine::Application::SetSystemLanguage("English");
}

class SettingsToggleTest : public ProgressionTest {
protected:
    SettingsToggleTest() {
        // The launcher records the address and reports success, so no browser is opened and the
        // test can compare what was asked for.
        engine::UrlOpener::SetLauncher([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        engine::GameObject* go = engine::GameObject::Create("Settings");
        toggle = go->AddComponent<SettingsToggle>();
        // The panel's animator gets a controller with just the "Active" parameter, the flag the
        // toggle sets and the tests read back.
        toggle->anim = engine::Ref<engine::Animator>(
            go->AddComponent<engine::Animator>(ParameterController({}, {"Active"})));
        toggle->testerToolsButton =
            engine::Ref<engine::GameObject>(engine::GameObject::Create("Tester tools"));
    }
    // The launcher captures this fixture, so it must be removed before the fixture is gone; a
    // later call would otherwise write into a dead object.
    ~SettingsToggleTest() override {
        engine::UrlOpener::SetLauncher({});
        engine::UrlOpener::ClearOpenedUrls();
    }

    SettingsToggle* toggle = nullptr;
    std::vector<std::string> opened;
};

TEST_F(SettingsToggleTest, TogglingOpensAndClosesThePanelAndShowsTesterToolsOnlyWhenSwitchedOn) {
    // One toggle serves both passes. The first pass ends closed, so the second also starts by
    // opening, and the tester button must follow the new debug value rather than the one seen
    // first.
    for (bool debug : {false, true}) {
        ADManager::DebugActive = debug;
        toggle->ToggleSettings();
        EXPECT_TRUE(toggle->isEnabled);
        EXPECT_TRUE(toggle->anim->GetBool("Active"));
        EXPECT_EQ(toggle->testerToolsButton->ActiveSelf(), debug);
        toggle->ToggleSettings();
        EXPECT_FALSE(toggle->isEnabled);
        EXPECT_FALSE(toggle->anim->GetBool("Active"));
    }
}

TEST_F(SettingsToggleTest, LinksOpenTheConfiguredPagesAndAMissingAddressIsReported) {
    toggle->termsOfServiceUrl = "https://publisher.example/the-terms-of-service/";
    toggle->privacyPolicyUrl = "https://publisher.example/privacy-policy/";
    toggle->OpenTermsOfService();
    toggle->OpenPrivacyPolicy();
    EXPECT_EQ(opened, (std::vector<std::string>{"https://publisher.example/the-terms-of-service/",
                                                "https://publisher.example/privacy-policy/"}));
    // Only one address is emptied. The list must stay at the two earlier entries, and the refused
    // link must leave one error instead of launching an empty address.
    toggle->privacyPolicyUrl.clear();
    toggle->OpenPrivacyPolicy();
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(log.Count(engine::LogType::Error), 1);
}

}  // namespace
}  // namespace progression::testing
