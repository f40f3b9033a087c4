// The game's ad manager over the SDK test phone: its start, the one reading of the remote values
// (keys, defaults, clamps, parse rules, the stored interval counter, review mode, the banner
// start) and the facade events it hands to later frames.
#include <nlohmann/json.hpp>

#include <climits>

#include "engine/audio/audio_listener.h"
#include "engine/core/game_object.h"
#include "game/progression/ad_manager.h"
#include "game/world/activatable_rv_level.h"
#include "game/world/game_manager.h"
#include "game/world/game_save_manager.h"
#include "game/world/scene_load_manager.h"
#include "platform/gameanalytics/game_analytics_sdk.h"
#include "tests/sdk/sdk_test_support.h"

namespace {

using namespace sdk_testing;
using platform::gameanalytics::GameAnalyticsSdk;
using platform::remoteconfig::RemoteConfigPlugin;
using Quorvel::HyperCasual::FirebaseRemoteConfig;
using Quorvel::HyperCasual::TQSDK;
using DisplayType = ADManager::InterstitialDisplayType;

// Drives one ad manager through simulated frames, with a scripted ad provider behind the facade.
// Most tests go through ReadWith, which loads remote values, replaces the previous manager, resets
// the static fields and steps one frame so that the new manager reads the values. The tests then
// script the provider or raise facade events and check the effects, usually after further steps
// because the manager defers much of its work. The settings are static and outlive a manager, so a
// test that builds a second one by hand must call FreshProcess first.
class AdManagerTest : public SdkTest {
protected:
    // The base set-up comes first. The scripted provider is chosen before any test starts the
    // facade; its call list and ready flags are what the later tests steer and inspect.
    void SetUp() override {
        SdkTest::SetUp();
        UseScriptedProvider();
    }
    // The audio pause is global, and some tests end while an ad is still on screen and the sound
    // is paused. It is lifted here so the next test does not inherit it.
    void TearDown() override {
        engine::AudioListener::SetPause(false);
        SdkTest::TearDown();
    }

    // A later launch's manager inside this test's run: the readings of the last one go back to
    // their definitions' values (a real launch starts a fresh runtime, which has them).
    static void FreshProcess() {
        // The fields are walked through pointers, one loop for each value type, because a braced
        // list must hold a single type. PlayerPrefs is left untouched, so stored values carry over
        // as they would between two launches. A new static setting of the manager belongs in the
        // loop of its type, or one reading will leak into the next.
        for (auto* field :
             {&ADManager::InterstitialIntervalMax, &ADManager::InterstitialInterval,
              &ADManager::FirstSessionInterstitialInterval, &ADManager::startingLevelForTwoADTriggers,
              &ADManager::rateMeFirstShowIntervalValue})
            *field = field->Default();
        for (auto* field :
             {&ADManager::interstitialsActive, &ADManager::DebugActive, &ADManager::hasADShipEnteringNewZone,
              &ADManager::hasADUpgrade, &ADManager::hasADGrassRollSell, &ADManager::hasADTriggerLeavePowerup,
              &ADManager::hasFirstADTrigger, &ADManager::hasTwoADTriggers, &ADManager::resetADTriggerLevel2,
              &ADManager::isDroneUpgradeRVOnly, &ADManager::ReviewModeActive, &ADManager::bannerActive,
              &ADManager::rateMeEnabled, &GameSaveManager::IsSavingEnabled})
            *field = field->Default();
        for (auto* field : {&ADManager::MovementSpeedMultiplier, &ADManager::SlowdownPerLevelOff,
                            &ADManager::SlowdownWhenRed, &ADManager::DroneActivationDuration})
            *field = field->Default();
        ADManager::PlayerVehicleType = ADManager::PlayerVehicleType.Default();
        GameManager::ForgetCachedCounters();
    }
    // Every switch the reading can turn off, on, so that an "off" shows the reading did it.
    static void AllSwitchesOn() {
        ADManager::hasADShipEnteringNewZone = ADManager::hasADUpgrade = ADManager::hasADGrassRollSell = true;
        ADManager::hasADTriggerLeavePowerup = ADManager::hasFirstADTrigger = ADManager::hasTwoADTriggers =
            true;
        ADManager::resetADTriggerLevel2 = ADManager::isDroneUpgradeRVOnly = ADManager::rateMeEnabled = true;
        GameSaveManager::IsSavingEnabled = true;
    }

    // Adding the component already runs the singleton check, but the start, where remote values
    // may be read, waits for the next Step. Callers can therefore still change static state
    // between this call and that Step.
    static ADManager* MakeManager() {
        return engine::GameObject::Create("ADManager")->AddComponent<ADManager>();
    }

    // The facade started and remote configuration fetched once (with what the plugin serves).
    void StartFacade() {
        // The guard lets a test call ReadWith in a loop, or call StartFacade itself beforehand,
        // without starting the framework twice. A failed fetch throws instead of using an ASSERT
        // macro, which would merely return from this helper and let the test run on.
        if (facadeStarted) return;
        facadeStarted = true;
        StartFrameworkGranted();
        TQSDK::StartTQSDK();
        if (!RunUntil([] { return FirebaseRemoteConfig::FirebaseConfigReady(); }, 3.0))
            throw std::logic_error("remote configuration did not fetch");
    }

    // A fresh process whose remote configuration holds `values` when its manager starts: the
    // manager reads them at its start.
    ADManager& ReadWith(const nlohmann::json& values) {
        // The order matters. The facade must be ready and hold the new values before the manager
        // exists, because the manager reads them once, at its start. An earlier manager has
        // already done its reading, so it ignores the message. The returned reference is good
        // until the next ReadWith, which destroys that manager.
        StartFacade();
        engine::SendMessage(FirebaseRemoteConfig::kObjectName, "ConfigJsonReceiver", values.dump());
        Step();
        if (manager) {
            // Destruction takes effect during the Step. Without that Step the new manager would
            // meet the old one, count as a second instance and destroy itself.
            engine::Destroy(&manager->gameObject());
            Step();
        }
        // The reset follows the old manager's removal and precedes the new one's creation, so a
        // value seen after the reading is either a compiled default or came from this reading and
        // the stored preferences.
        FreshProcess();
        manager = MakeManager();
        Step();
        // This function returns a reference, and the ASSERT macros work only in functions
        // returning void, so a missed reading is reported by throwing.
        if (!manager->HasReceivedCallback)
            throw std::logic_error("the manager did not read the remote values");
        return *manager;
    }

    // The manager's own logged errors (the facade logs some of its own on this phone).
    int ManagerErrors() const {
        // The prefix must stand at the very start of the text, so an error that merely mentions
        // the manager is not counted. The log is not emptied between readings, so the number
        // covers the whole test so far.
        int n = 0;
        for (const auto& m : log.Messages())
            n += m.type == engine::LogType::Error && m.text.rfind("ADManager:", 0) == 0;
        return n;
    }

    // The conditions run from the outside in: the provider exists, the facade has finished
    // starting, and the banner mechanism exists and has been given its provider. The short circuit
    // keeps the last call off a null instance. Tests wait for this before they expect any ad to
    // show.
    bool AdsReady() const {
        return provider && TQSDK::InitializationComplete() && BannerMechanism::Instance() &&
               BannerMechanism::Instance()->AdsProvider();
    }
    // Counts exact matches. Calls with a placement are recorded with it after a colon, so
    // "ShowVideo" alone does not match "ShowVideo:shop". Before the provider exists the answer is
    // 0.
    int ProviderCalls(const std::string& call) const {
        if (!provider) return 0;
        return static_cast<int>(std::count(provider->calls.begin(), provider->calls.end(), call));
    }

    // The manager made by the last ReadWith, null before the first. Tests that call MakeManager
    // directly keep their own pointer, and ReadWith will not destroy those managers.
    ADManager* manager = nullptr;
    bool facadeStarted = false;
};

// The error is logged while the second component is being added, but its object goes away in the
// following Step, so the instance count is checked only after that. The first manager must also
// have moved to the persistent scene, which is what lets it outlive a scene change.
TEST_F(AdManagerTest, OneManagerPerProcessSurvivesAndASecondDestroysItself) {
    ADManager* first = MakeManager();
    ADManager* second = MakeManager();
    EXPECT_TRUE(log.Contains("Tried to create a second instance of this singleton!"));
    Step();
    EXPECT_EQ(ADManager::Instance.Get(), first);
    EXPECT_EQ(engine::FindObjectsOfType<ADManager>().size(), 1u);
    EXPECT_EQ(first->gameObject().scene(), &runtime->Scenes().PersistentScene());
    (void)second;
}

// An absent switch is read as off, while an absent number leaves the compiled value in place. The
// switches are turned on beforehand because a false that was there from the start would prove
// nothing. interstitialsActive is the exception in this group: it stays true without its key.
TEST_F(AdManagerTest, AFetchWithoutAnyKeysTurnsEverySwitchOffKeepsTheNumbersAndStartsNoBanner) {
    AllSwitchesOn();
    ADManager* ads = MakeManager();
    StartFrameworkGranted();
    Step();  // the manager starts before the fetch has ended, so the success event does the reading
    EXPECT_FALSE(ads->HasReceivedCallback);
    ASSERT_TRUE(RunUntil([&] { return ads->HasReceivedCallback; }, 3.0));
    EXPECT_TRUE(FirebaseRemoteConfig::FirebaseConfigReady());

    EXPECT_TRUE(ADManager::interstitialsActive);
    for (bool on : std::initializer_list<bool>{
             ads->resetInterstitialInterval, ADManager::hasADShipEnteringNewZone, ADManager::hasADUpgrade,
             ADManager::hasADGrassRollSell, ADManager::hasADTriggerLeavePowerup, ADManager::hasFirstADTrigger,
             ADManager::hasTwoADTriggers, ADManager::resetADTriggerLevel2, ADManager::isDroneUpgradeRVOnly,
             ADManager::rateMeEnabled, GameSaveManager::IsSavingEnabled, ADManager::DebugActive,
             ADManager::ReviewModeActive})
        EXPECT_FALSE(on);
    EXPECT_EQ(ads->DisplayType, DisplayType::Both);
    EXPECT_EQ(ads->ADTimerMax, 130.f);
    EXPECT_NEAR(ads->ADTimer, 130.f, 1.f);  // set at the reading, running since
    EXPECT_EQ(ADManager::InterstitialIntervalMax, 1);
    EXPECT_EQ(ADManager::InterstitialInterval, 0);
    EXPECT_EQ(ADManager::FirstSessionInterstitialInterval, 0);
    EXPECT_EQ(ADManager::rateMeFirstShowIntervalValue, 8);
    EXPECT_EQ(ADManager::startingLevelForTwoADTriggers, 1);
    EXPECT_EQ(ADManager::DroneActivationDuration, 120.f);
    EXPECT_EQ(ADManager::SlowdownPerLevelOff, 0.35f);
    EXPECT_EQ(ADManager::SlowdownWhenRed, 0.15f);
    EXPECT_EQ(ADManager::MovementSpeedMultiplier, 1.0f);
    // The flag stays true without the key, yet no banner start is requested below. The flag alone
    // is therefore no sign that a banner will come.
    EXPECT_TRUE(ADManager::bannerActive);
    // The absent vehicle keeps the default and stores nothing.
    EXPECT_EQ(ADManager::PlayerVehicleType, "Rover");
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(ADManager::kLastCheckedPlayerVehicleKey));
    // An absent key is no parse error.
    EXPECT_EQ(ManagerErrors(), 0);

    EXPECT_FALSE(ads->BannerStartRequested());
    ASSERT_TRUE(RunUntil([&] { return AdsReady(); }, 3.0));
    // Five seconds is well past the roughly two and a half seconds within which a requested banner
    // appears, so a count of zero means that none was requested, not that it is still on its way.
    RunFor(5.0);
    EXPECT_EQ(ProviderCalls("ShowBanner"), 0);
}

// After the first reading two settings are changed by hand, then both routes to another reading
// are tried: the success event itself and a new set of values. The hand-set false and 7 must
// survive. The key is has_fist_ad_trigger, letter for letter; under any other spelling it would
// count as absent and the switch would read as off.
TEST_F(AdManagerTest, TheValuesAreReadOncePerProcess) {
    ADManager& ads = ReadWith({{"has_fist_ad_trigger", "true"}, {"interstitial_time_interval", "60"}});
    EXPECT_TRUE(ADManager::hasFirstADTrigger);
    ADManager::hasFirstADTrigger = false;
    ads.ADTimerMax = 7.f;
    FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.Invoke();
    engine::SendMessage(FirebaseRemoteConfig::kObjectName, "ConfigJsonReceiver",
                        R"({"has_fist_ad_trigger":"true"})");
    Step();
    EXPECT_FALSE(ADManager::hasFirstADTrigger);
    EXPECT_EQ(ads.ADTimerMax, 7.f);
}

// A finished fetch and a successful one are different states. A manager that exists before the
// fetch ends waits for the success event, so a failure leaves it unread. A manager that starts
// after the fetch has ended reads whatever is there, even when that is nothing.
TEST_F(AdManagerTest, AFetchThatFailedBeforeTheStartIsReadAtOnceOneThatFailsAfterItIsNot) {
    // The failure has to be set up before the framework starts, since the start is what sets off
    // the fetch.
    RemoteConfigPlugin::Configure([](auto& s, auto&) { s.fetch = platform::simulation::AnswerMode::Fail; });
    ADManager* early = MakeManager();
    StartFrameworkGranted();
    ASSERT_TRUE(RunUntil([] { return FirebaseRemoteConfig::FirebaseConfigFetched(); }, 3.0));
    RunFor(1.0);
    EXPECT_FALSE(early->HasReceivedCallback);  // it waits for a success

    engine::Destroy(&early->gameObject());
    Step();
    FreshProcess();
    // This must follow FreshProcess, which would put the switches back to their compiled values
    // and hide what the reading does.
    AllSwitchesOn();
    ADManager* late = MakeManager();
    Step();
    EXPECT_TRUE(late->HasReceivedCallback);
    EXPECT_FALSE(ADManager::hasFirstADTrigger);  // the failed fetch's empty map, read as it is
    EXPECT_EQ(late->DisplayType, DisplayType::Both);
}

// The texts are whole numbers: percentages for the slowdowns, tenths for the speed. In the second
// row 90 is held to 75 and gives 0.75, the red value is capped at half of that, 0.375, and a speed
// of 5 is raised to 8 and gives 0.8. In the fourth row half of 0.7 is 0.35, so the red value of
// 0.3 stands.
TEST_F(AdManagerTest, SlowdownAndSpeedValuesAreClampedBeforeTheDivision) {
    struct Case {
        const char* perLevel;
        const char* red;
        const char* speed;
        float wantPerLevel, wantRed, wantSpeed;
    };
    const Case cases[] = {
        {"10", "10", "15", 0.25f, 0.125f, 1.3f},  // red: min(0.25, half of 0.25)
        {"90", "90", "5", 0.75f, 0.375f, 0.8f},
        {"40", "30", "11", 0.4f, 0.2f, 1.1f},  // half of 0.4, not 0.3
        {"70", "30", "13", 0.7f, 0.3f, 1.3f},
        {"35", "x", "abc", 0.35f, 0.15f, 1.0f},  // unparsable: compiled values
        {"", "", "", 0.35f, 0.15f, 1.0f},
    };
    for (const Case& c : cases) {
        ReadWith({{"slowdown_per_level_difference", c.perLevel},
                  {"slowdown_when_red", c.red},
                  {"movement_speed_multiplier", c.speed}});
        EXPECT_FLOAT_EQ(ADManager::SlowdownPerLevelOff, c.wantPerLevel) << c.perLevel;
        EXPECT_FLOAT_EQ(ADManager::SlowdownWhenRed, c.wantRed) << c.perLevel << "/" << c.red;
        EXPECT_FLOAT_EQ(ADManager::MovementSpeedMultiplier, c.wantSpeed) << c.speed;
    }
}

// A wanted 8 means the text was refused and the compiled value kept. ReadWith resets the field
// before each case, so that 8 cannot be left over from the case before. The last row shows that
// the lowest int is still accepted, while 99999999999 does not fit and is refused as a whole
// instead of being cut down.
TEST_F(AdManagerTest, IntegersAllowWhiteSpaceAndOneSignAndNothingElse) {
    const std::pair<const char*, int> cases[] = {
        {"12", 12},         {" 12 ", 12},
        {"\t3\n", 3},       {"+7", 7},
        {"-4", -4},         {"1.5", 8},
        {"12abc", 8},       {"- 3", 8},
        {"0x10", 8},        {"1e2", 8},
        {"++1", 8},         {"", 8},
        {"99999999999", 8}, {"-2147483648", INT_MIN},
    };
    for (const auto& [text, want] : cases) {
        ReadWith({{"rate_first_show_interval", text}});
        EXPECT_EQ(ADManager::rateMeFirstShowIntervalValue, want) << "'" << text << "'";
    }
}

// All cases send the same two numbers, so the result depends on the type alone. With "timer" the 3
// is ignored and the maximum stays at the compiled 1; with "interval" the 60 is ignored and the
// timer stays at 130. Text that is not recognised counts as "both".
TEST_F(AdManagerTest, DisplayTypeDecidesWhichIntervalsAreRead) {
    struct Case {
        const char* type;
        DisplayType want;
        int wantIntervalMax;
        float wantTimer;
    };
    const Case cases[] = {
        {"timer", DisplayType::Timer, 1, 60.f},
        {"interval", DisplayType::Interval, 3, 130.f},
        {"both", DisplayType::Both, 3, 60.f},
        {"Timer", DisplayType::Both, 3, 60.f},  // case-sensitive
    };
    for (const Case& c : cases) {
        ADManager& ads = ReadWith({{"interstitial_display_type", c.type},
                                   {"interstitial_interval", "3"},
                                   {"interstitial_time_interval", "60"}});
        EXPECT_EQ(ads.DisplayType, c.want) << c.type;
        EXPECT_EQ(ADManager::InterstitialIntervalMax, c.wantIntervalMax) << c.type;
        EXPECT_EQ(ads.ADTimerMax, c.wantTimer) << c.type;
        EXPECT_NEAR(ads.ADTimer, c.wantTimer, 1.f) << c.type;
    }
}

// Both texts parse, but a negative duration is refused, and each refusal logs one error of the
// manager. Zero is the edge and is accepted: the second reading gives a timer maximum of 0, not
// 130.
TEST_F(AdManagerTest, NumbersTheGameCannotUseKeepTheCompiledValues) {
    ADManager& ads = ReadWith({{"interstitial_time_interval", "-10"}, {"drone_active_time", "-3"}});
    EXPECT_EQ(ads.ADTimerMax, 130.f);
    EXPECT_NEAR(ads.ADTimer, 130.f, 1.f);
    EXPECT_EQ(ADManager::DroneActivationDuration, 120.f);
    EXPECT_EQ(ManagerErrors(), 2);

    ADManager& fine = ReadWith({{"interstitial_time_interval", "0"}, {"drone_active_time", "200"}});
    EXPECT_EQ(fine.ADTimerMax, 0.f);
    EXPECT_EQ(ADManager::DroneActivationDuration, 200.f);
}

// With a new maximum of 3, a stored 1 or no stored value restarts the counter at 3 + 1 = 4. The
// other stored values, 0, 2 and -5, are taken over unchanged, even when already spent. The extra
// one matters because a trigger counts down before it tests, so 4 lets three triggers pass and
// shows on the fourth.
TEST_F(AdManagerTest, TheStoredIntervalCounterDecidesWhetherTheNewMaximumRestartsIt) {
    // stored "InterstitialInterval" (-1: absent) -> the counter after the start with a maximum of 3
    const std::pair<int, int> cases[] = {{-1, 4}, {1, 4}, {0, 0}, {2, 2}, {-5, -5}};
    for (const auto& [stored, want] : cases) {
        if (stored == -1)
            engine::PlayerPrefs::DeleteKey(ADManager::kInterstitialIntervalKey);
        else
            engine::PlayerPrefs::SetInt(ADManager::kInterstitialIntervalKey, stored);
        ReadWith({{"interstitial_display_type", "interval"}, {"interstitial_interval", "3"}});
        EXPECT_EQ(ADManager::InterstitialIntervalMax, 3) << stored;
        EXPECT_EQ(ADManager::InterstitialInterval, want) << stored;
    }
    // A maximum that does not parse leaves both alone.
    engine::PlayerPrefs::DeleteKey(ADManager::kInterstitialIntervalKey);
    // With no usable maximum there is nothing to restart from, so the counter keeps its compiled
    // 0, although the missing stored value would otherwise have led to 4.
    ReadWith({{"interstitial_display_type", "interval"}, {"interstitial_interval", "three"}});
    EXPECT_EQ(ADManager::InterstitialIntervalMax, 1);
    EXPECT_EQ(ADManager::InterstitialInterval, 0);
}

// The counter starts at 4 and is lowered before it is tested: three triggers bring it to 3, 2 and
// 1 and show nothing, and the fourth reaches 0 and shows. A show does not restart it, so the next
// trigger takes it to -1 and shows as well. The stored preference follows along, as the checks for
// 1 and -1 confirm.
TEST_F(AdManagerTest, WithAStoredIntervalOfOneTheFourthReadyTriggerShowsAndEveryLaterOneToo) {
    engine::PlayerPrefs::SetInt(ADManager::kInterstitialIntervalKey, 1);
    ADManager& ads = ReadWith({{"interstitial_display_type", "interval"}, {"interstitial_interval", "3"}});
    ASSERT_EQ(ADManager::InterstitialInterval, 4);
    ASSERT_TRUE(RunUntil([&] { return AdsReady(); }, 3.0));
    provider->interstitialReady = true;
    // Past the first island. At level 0 triggers are counted but nothing is shown, so the tests
    // that expect an interstitial set this first.
    GameManager::UnadjustedGlobalLevelOn = 1;
    int opened = 0;
    auto watch = ads.OnADOpened.Subscribe([&] { ++opened; });

    for (int i = 0; i < 3; ++i) EXPECT_FALSE(ads.OnInterstitialTrigger("default")) << i;
    EXPECT_EQ(engine::PlayerPrefs::GetInt(ADManager::kInterstitialIntervalKey), 1);
    EXPECT_TRUE(ads.OnInterstitialTrigger("default"));
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(ads.InterstitialShowing);
    EXPECT_TRUE(engine::AudioListener::Pause());
    EXPECT_EQ(EventParameter("InterstitialADShown", "Placement"), "default");
    auto adEvents = GameAnalyticsSdk::Calls().CallsTo("NewAdEvent");
    ASSERT_EQ(adEvents.size(), 1u);
    EXPECT_EQ(adEvents[0].args[0].AsString(), "Show");
    EXPECT_EQ(adEvents[0].args[1].AsString(), "Interstitial");
    EXPECT_EQ(adEvents[0].args[2].AsString(), "TQSDK");
    EXPECT_EQ(adEvents[0].args[3].AsString(), "default");

    // The facade's event only marks the close; the manager acts on it in the following frame.
    // Without the Step the interstitial would still count as showing.
    TQSDK::InterstitialCloseEvent.Invoke();
    Step();
    EXPECT_FALSE(ads.InterstitialShowing);
    EXPECT_TRUE(ads.OnInterstitialTrigger("default"));  // the counter stays spent
    EXPECT_EQ(engine::PlayerPrefs::GetInt(ADManager::kInterstitialIntervalKey), -1);
}

// The second half is written out instead of using ReadWith because the level has to be set between
// the reset and the new manager's first Step, which is when the reading looks at it. The remote
// value is still 2, so the 0 shows that the level kept it from being read.
TEST_F(AdManagerTest, TheFirstShowPlacementIsReadOnlyBeforeAnIslandPastLevelZero) {
    ReadWith({{"interstitial_first_show_at_placement", "2"}});
    EXPECT_EQ(ADManager::FirstSessionInterstitialInterval, 2);
    // The same values read by a manager that starts after an island of level 3 has started.
    engine::Destroy(&manager->gameObject());
    Step();
    FreshProcess();
    GameManager::UnadjustedGlobalLevelOn = 3;
    manager = MakeManager();
    Step();
    ASSERT_TRUE(manager->HasReceivedCallback);
    EXPECT_EQ(ADManager::FirstSessionInterstitialInterval, 0);
}

TEST_F(AdManagerTest, TheRemoteDefaultVehicleIsStoredAndAnEmptyOneKeepsTheStoredOrDefault) {
    ReadWith({{"default_skin", "Tractor"}});
    EXPECT_EQ(ADManager::PlayerVehicleType, "Tractor");
    EXPECT_EQ(engine::PlayerPrefs::GetString(ADManager::kLastCheckedPlayerVehicleKey), "Tractor");

    // A later launch reads the stored one before any fetch, and keeps it when the remote text is empty.
    ReadWith({{"default_skin", ""}});
    // FreshProcess put the static field back to its default, so this name can only have come from
    // the stored preference.
    EXPECT_EQ(ADManager::PlayerVehicleType, "Tractor");
    EXPECT_EQ(engine::PlayerPrefs::GetString(ADManager::kLastCheckedPlayerVehicleKey), "Tractor");

    engine::PlayerPrefs::SetString(ADManager::kLastCheckedPlayerVehicleKey, "");
    ReadWith(nlohmann::json::object());
    EXPECT_EQ(ADManager::PlayerVehicleType, "Rover");
}

// Both features turn on when their value equals the application's version, except that "0" stays
// off even for a version of "0". When review mode is on it overrides the reading: interstitials,
// banners and rating all end up off, although the same values ask for them to be on.
TEST_F(AdManagerTest, ReviewModeAndTesterToolsNeedTheAppsOwnVersionText) {
    struct Case {
        const char* version;
        const char* value;  // of both "review_mode" and "TESTER_GUI_ON"; nullptr: absent
        bool want;
    };
    const Case cases[] = {
        {"1.0.0", "1.0.0", true}, {"1.0.0", "1.0.1", false}, {"1.0.0", "0", false},
        {"0", "0", false},        {"", nullptr, false},      {"", "", false},
    };
    for (const Case& c : cases) {
        // The version is set before ReadWith because the comparison takes place during the
        // reading.
        engine::Application::SetIdentity("com.veldane.mower", c.version);
        nlohmann::json values = {
            {"interstitials_active", "true"}, {"banners_active", "true"}, {"rate_enabled", "true"}};
        if (c.value) {
            values["review_mode"] = c.value;
            values["TESTER_GUI_ON"] = c.value;
        }
        ADManager& ads = ReadWith(values);
        const std::string what = std::string(c.version) + " / " + (c.value ? c.value : "absent");
        EXPECT_EQ(ADManager::ReviewModeActive, c.want) << what;
        EXPECT_EQ(ADManager::DebugActive, c.want) << what;
        EXPECT_EQ(ADManager::interstitialsActive, !c.want) << what;
        EXPECT_EQ(ADManager::bannerActive, !c.want) << what;
        EXPECT_EQ(ADManager::rateMeEnabled, !c.want) << what;
        EXPECT_EQ(ads.BannerStartRequested(), !c.want) << what;
    }
    // The identity outlives the loop, and the last cases leave it without a usable version.
    // Another test matches review mode against "1.0.0", so it is put back here.
    engine::Application::SetIdentity("com.veldane.mower", "1.0.0");
}

// The banner is put up through the facade before any manager exists, so hiding it is the work of
// the reading. Afterwards enough time passes for a requested banner to have appeared, and the
// count must still be 1.
TEST_F(AdManagerTest, ReviewModeHidesTheBannerAndNeverRequestsOne) {
    StartFacade();
    ASSERT_TRUE(RunUntil([&] { return AdsReady(); }, 3.0));
    TQSDK::ShowBanner();
    ASSERT_TRUE(BannerMechanism::BannerOnScreen());
    ReadWith({{"review_mode", "1.0.0"}, {"banners_active", "true"}});
    EXPECT_FALSE(BannerMechanism::BannerOnScreen());
    RunFor(5.0);
    EXPECT_EQ(ProviderCalls("ShowBanner"), 1);  // only the one shown above
}

// The request is already pending when the facade becomes ready, so the two seconds run from
// readiness and not from the reading. The upper limit allows another half second and one frame.
// The shown event and the analytics call must each come exactly once.
TEST_F(AdManagerTest, TheBannerIsRequestedTwoSecondsAfterTheFacadeIsReadyAndCountedWhenShown) {
    ReadWith({{"banners_active", "true"}});
    ASSERT_TRUE(manager->BannerStartRequested());
    ASSERT_TRUE(RunUntil([&] { return AdsReady(); }, 3.0));
    const double readyAt = Now();
    ASSERT_TRUE(RunUntil([&] { return ProviderCalls("ShowBanner") > 0; }, 5.0));
    EXPECT_GE(Now(), readyAt + 2.0);
    EXPECT_LE(Now(), readyAt + 2.0 + 0.5 + kFrame);
    EXPECT_EQ(EventCount("BannerADShown"), 1);
    auto adEvents = GameAnalyticsSdk::Calls().CallsTo("NewAdEvent");
    ASSERT_EQ(adEvents.size(), 1u);
    EXPECT_EQ(adEvents[0].args[1].AsString(), "Banner");
    EXPECT_EQ(adEvents[0].args[3].AsString(), "General");
}

TEST_F(AdManagerTest, TheBannerWaitsWhileTheBootLoaderExists) {
    // A loader that stands for the boot scene without loading anything.
    engine::GameObject* boot = engine::GameObject::Create("SceneLoadManager");
    // The object is made inactive before the loader is added, and Instance is then assigned by
    // hand, because the manager's wait depends on that reference.
    boot->SetActive(false);
    auto* loader = boot->AddComponent<SceneLoadManager>();
    SceneLoadManager::Instance = engine::Ref<SceneLoadManager>(loader);
    ReadWith({{"banners_active", "true"}});
    ASSERT_TRUE(RunUntil([&] { return AdsReady(); }, 3.0));
    RunFor(5.0);
    EXPECT_EQ(ProviderCalls("ShowBanner"), 0);
    // Destroying the object is enough to end the wait; the test does not clear Instance itself.
    // The banner's delay has already run out by now, so the request follows within the three
    // seconds allowed.
    engine::Destroy(&loader->gameObject());
    EXPECT_TRUE(RunUntil([&] { return ProviderCalls("ShowBanner") > 0; }, 3.0));
}

// Close and failure events lead to the same handling, provided an interstitial is marked as
// showing. The test sets that state by hand, so no ad has to be played. The timer is put at 3 so
// that its return to the maximum can be seen.
TEST_F(AdManagerTest, AnInterstitialCloseIsHandledOnALaterFrameAndAFailureOnlyWhileOneShows) {
    ADManager& ads = ReadWith(nlohmann::json::object());
    int closed = 0;
    auto watch = ads.InterstitialADClosed.Subscribe([&] { ++closed; });

    TQSDK::InterstitialFailEvent.Invoke();  // nothing on screen: not a close
    Step();
    EXPECT_EQ(closed, 0);

    for (auto* event : {&TQSDK::InterstitialCloseEvent, &TQSDK::InterstitialFailEvent}) {
        closed = 0;
        ads.InterstitialShowing = true;
        ads.ADTimer = 3.f;
        engine::AudioListener::SetPause(true);
        event->Invoke();
        EXPECT_TRUE(ads.InterstitialShowing);  // nothing changes inside the facade's call
        EXPECT_EQ(closed, 0);
        Step();
        EXPECT_EQ(closed, 1);
        EXPECT_FALSE(ads.InterstitialShowing);
        EXPECT_FALSE(engine::AudioListener::Pause());
        EXPECT_NEAR(ads.ADTimer, ads.ADTimerMax, kFrame);  // reset, then one frame of the timer
    }
}

// There is no Step between the event and the checks: unlike a close, a click is reported inside
// the call. The event carries no placement, so the report uses "General".
TEST_F(AdManagerTest, AClickIsCountedAtOnceForTheGeneralPlacement) {
    ReadWith(nlohmann::json::object());
    TQSDK::InterstitialClickEvent.Invoke();
    EXPECT_EQ(EventParameter("InterstitialADClicked", "Placement"), "General");
    auto adEvents = GameAnalyticsSdk::Calls().CallsTo("NewAdEvent");
    ASSERT_EQ(adEvents.size(), 1u);
    EXPECT_EQ(adEvents[0].args[0].AsString(), "Clicked");
}

// The call itself logs and clears the showing flag; time, audio and the two notifications wait for
// the next frame. Only an earned reward sets the counter to the maximum of 3, arms the skip of an
// interstitial and refills the timer. Cancel and failure leave the counter at 0 and the timer at
// 5, which stays exact because the timer does not run in interval mode.
TEST_F(AdManagerTest, VideoResultsRestoreTimeAndAudioOnLaterFramesAndReportOnce) {
    struct Case {
        engine::LockedEvent<>* event;
        const char* message;
        bool earned;
    };
    const Case cases[] = {
        {&TQSDK::VideoSuccessEvent.Value(), "{AD INFO} - User Earned Reward", true},
        {&TQSDK::VideoCancelEvent.Value(), "{AD INFO} - Reward AD Cancel", false},
        {&TQSDK::VideoFailEvent.Value(), "{AD INFO} - Reward Failed Show", false},
    };
    for (const Case& c : cases) {
        ADManager& ads = ReadWith({{"interstitial_display_type", "interval"},
                                   {"interstitial_interval", "3"},
                                   {"reset_interstitial_interval", "true"}});
        ADManager::InterstitialInterval = 0;
        ads.ADTimer = 5.f;
        std::vector<bool> completed, availability;
        auto onCompleted =
            ads.RewardedVideoCompleted.Subscribe([&](bool earned) { completed.push_back(earned); });
        auto onStatus =
            ads.RewardedVideoStatusChanged.Subscribe([&](bool ready) { availability.push_back(ready); });
        ads.RewardedVideoShowing = true;
        engine::Time::SetTimeScale(0.f);
        engine::AudioListener::SetPause(true);

        c.event->Invoke();
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
        EXPECT_FALSE(ads.RewardedVideoShowing) << c.message;  // cleared inside the call
        EXPECT_TRUE(completed.empty()) << c.message;
        EXPECT_EQ(engine::Time::TimeScale(), 0.f) << c.message;
        EXPECT_TRUE(engine::AudioListener::Pause()) << c.message;

        Step();
        EXPECT_EQ(completed, std::vector<bool>{c.earned}) << c.message;
        EXPECT_EQ(availability, std::vector<bool>{false}) << c.message;
        EXPECT_EQ(engine::Time::TimeScale(), 1.f) << c.message;
        EXPECT_FALSE(engine::AudioListener::Pause()) << c.message;
        EXPECT_EQ(ADManager::InterstitialInterval, c.earned ? 3 : 0) << c.message;
        EXPECT_EQ(ads.ignoreNextInterstitial, c.earned) << c.message;
        EXPECT_EQ(ads.ADTimer, c.earned ? ads.ADTimerMax : 5.f) << c.message;
        // More frames follow to show that the result was used up by its first delivery and is not
        // announced again.
        for (int i = 0; i < 3; ++i) Step();
        EXPECT_EQ(completed.size(), 1u) << c.message;
    }
}

// The interstitial flag is set by hand to hold back a result that has already arrived. The result
// is kept, not dropped: it is delivered in the first frame after the flag clears.
TEST_F(AdManagerTest, ACompletionWaitsUntilNoFullScreenAdIsOnScreen) {
    ADManager& ads = ReadWith(nlohmann::json::object());
    std::vector<bool> completed;
    auto onCompleted =
        ads.RewardedVideoCompleted.Subscribe([&](bool earned) { completed.push_back(earned); });
    ads.InterstitialShowing = true;
    TQSDK::VideoSuccessEvent.Invoke();
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_TRUE(completed.empty());
    ads.InterstitialShowing = false;
    Step();
    EXPECT_EQ(completed, std::vector<bool>{true});
}

// Starting from 130, a hundred seconds leave 30, and a trigger is refused. That refused trigger
// still lowers the interval counter and stores it, even though the timer alone decides in this
// mode. Ten seconds at time scale 0 change nothing, and 31 more bring the timer to about -1, so
// the next trigger shows and refills it.
TEST_F(AdManagerTest, TheTimerRunsInGameTimeOutsideIntervalModeAndHoldsWhileAnInterstitialShows) {
    ADManager& ads =
        ReadWith({{"interstitial_display_type", "timer"}, {"interstitial_time_interval", "130"}});
    ASSERT_TRUE(RunUntil([&] { return AdsReady(); }, 3.0));
    provider->interstitialReady = true;
    GameManager::UnadjustedGlobalLevelOn = 1;
    ADManager::FirstSessionInterstitialInterval = 0;
    // Waiting for the ads to become ready has already used up some of the timer, so it is refilled
    // here to make the figures below exact.
    ads.ADTimer = ads.ADTimerMax;
    const int before = ADManager::InterstitialInterval;
    RunFor(100.0);
    EXPECT_NEAR(ads.ADTimer, 30.f, 2 * kFrame);
    EXPECT_FALSE(ads.OnInterstitialTrigger("default"));
    EXPECT_EQ(ADManager::InterstitialInterval, before - 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(ADManager::kInterstitialIntervalKey), before - 1);
    engine::Time::SetTimeScale(0.f);
    RunFor(10.0);
    EXPECT_NEAR(ads.ADTimer, 30.f, 2 * kFrame);  // stands still with game time
    engine::Time::SetTimeScale(1.f);
    RunFor(31.0);
    EXPECT_LE(ads.ADTimer, 0.f);
    EXPECT_TRUE(ads.OnInterstitialTrigger("default"));
    RunFor(5.0);
    EXPECT_EQ(ads.ADTimer, ads.ADTimerMax);  // held while it shows
}

TEST_F(AdManagerTest, TheFirstSessionIntervalHoldsBackReadyTriggersUntilItIsCountedDown) {
    ADManager& ads = ReadWith({{"interstitial_display_type", "timer"}});
    ASSERT_TRUE(RunUntil([&] { return AdsReady(); }, 3.0));
    provider->interstitialReady = true;
    GameManager::UnadjustedGlobalLevelOn = 1;
    ADManager::FirstSessionInterstitialInterval = 2;
    // With the timer already at zero nothing else stands in the way, so the first refusal comes
    // from the first-session counter alone. The field is set after the reading because the values
    // sent do not include it.
    ads.ADTimer = 0.f;
    // Counted down before the test: 2 holds back the first trigger only, whatever the timer says.
    EXPECT_FALSE(ads.OnInterstitialTrigger("default"));
    EXPECT_EQ(ADManager::FirstSessionInterstitialInterval, 1);
    EXPECT_TRUE(ads.OnInterstitialTrigger("default"));
}

TEST_F(AdManagerTest, NoInterstitialReadyLeavesEveryCounterAndTheStoredValueAlone) {
    ADManager& ads = ReadWith({{"interstitial_display_type", "interval"}, {"interstitial_interval", "3"}});
    ASSERT_TRUE(RunUntil([&] { return AdsReady(); }, 3.0));
    provider->interstitialReady = false;
    const int interval = ADManager::InterstitialInterval, first = ADManager::FirstSessionInterstitialInterval;
    // The default of -7 makes an absent key recognisable. If the trigger stored anything, the
    // second look would return that value instead of -7.
    const int stored = engine::PlayerPrefs::GetInt(ADManager::kInterstitialIntervalKey, -7);
    EXPECT_FALSE(ads.OnInterstitialTrigger("default"));
    EXPECT_EQ(ADManager::InterstitialInterval, interval);
    EXPECT_EQ(ADManager::FirstSessionInterstitialInterval, first);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(ADManager::kInterstitialIntervalKey, -7), stored);
}

// Three triggers are more than enough for so small an interval, so the refusals come from the
// level. The counter keeps falling meanwhile, and its stored copy with it, so the very next
// trigger shows once the level is 1.
TEST_F(AdManagerTest, OnTheFirstIslandReadyTriggersCountDownButShowNothing) {
    ADManager& ads = ReadWith({{"interstitial_display_type", "interval"}, {"interstitial_interval", "1"}});
    ASSERT_TRUE(RunUntil([&] { return AdsReady(); }, 3.0));
    provider->interstitialReady = true;
    GameManager::UnadjustedGlobalLevelOn = 0;
    ADManager::FirstSessionInterstitialInterval = 0;
    const int interval = ADManager::InterstitialInterval;
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(ads.OnInterstitialTrigger("default")) << i;
    EXPECT_EQ(ADManager::InterstitialInterval, interval - 3);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(ADManager::kInterstitialIntervalKey), interval - 3);
    EXPECT_FALSE(ads.InterstitialShowing);
    EXPECT_EQ(ProviderCalls("ShowAdWithLocation:default"), 0);
    GameManager::UnadjustedGlobalLevelOn = 1;
    EXPECT_TRUE(ads.OnInterstitialTrigger("default"));
}

// Compare the first island, where triggers are still counted. Here the manager returns before
// touching any counter or the stored value, so the bonus area delays nothing: once its object is
// gone, the first trigger shows.
TEST_F(AdManagerTest, WhileTheBonusAreaExistsATriggerShowsNothingAndCountsNothing) {
    ADManager& ads = ReadWith({{"interstitial_display_type", "interval"}, {"interstitial_interval", "0"}});
    ASSERT_TRUE(RunUntil([&] { return AdsReady(); }, 3.0));
    provider->interstitialReady = true;
    GameManager::UnadjustedGlobalLevelOn = 1;
    ADManager::FirstSessionInterstitialInterval = 0;
    auto* area = engine::GameObject::Create("BonusArea")->AddComponent<ActivatableRVLevel>();
    Step();
    ASSERT_TRUE(ActivatableRVLevel::Instance);
    const int interval = ADManager::InterstitialInterval, first = ADManager::FirstSessionInterstitialInterval;
    const int stored = engine::PlayerPrefs::GetInt(ADManager::kInterstitialIntervalKey, -7);
    EXPECT_FALSE(ads.OnInterstitialTrigger("default"));
    EXPECT_EQ(ADManager::InterstitialInterval, interval);
    EXPECT_EQ(ADManager::FirstSessionInterstitialInterval, first);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(ADManager::kInterstitialIntervalKey, -7), stored);
    engine::Destroy(&area->gameObject());
    Step();
    EXPECT_TRUE(ads.OnInterstitialTrigger("default"));
}

// The successful video puts the counter at 3. Three triggers lower it to 2, 1 and 0; the third
// would show but uses up the skip instead. The fourth takes it to -1 and shows, as the skip works
// once.
TEST_F(AdManagerTest, AfterASuccessfulVideoTheThirdPassingTriggerIsSkippedAndTheFourthShows) {
    ADManager& ads = ReadWith({{"interstitial_display_type", "interval"}, {"interstitial_interval", "3"}});
    ASSERT_TRUE(RunUntil([&] { return AdsReady(); }, 3.0));
    provider->interstitialReady = provider->videoReady = true;
    GameManager::UnadjustedGlobalLevelOn = 1;
    ADManager::FirstSessionInterstitialInterval = 0;
    ads.TryPlayRewardedVideo("shop");
    // Raised at the provider, so the result travels through the facade before it reaches the
    // manager. Several frames are allowed for that and for the delivery that follows.
    provider->VideoSuccessEvent().Invoke();
    for (int i = 0; i < 3; ++i) Step();
    ASSERT_EQ(ADManager::InterstitialInterval, 3);
    int opened = 0;
    auto watch = ads.OnADOpened.Subscribe([&] { ++opened; });
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(ads.OnInterstitialTrigger("default")) << i;
    EXPECT_FALSE(ads.ignoreNextInterstitial);
    EXPECT_TRUE(ads.OnInterstitialTrigger("default"));
    EXPECT_EQ(opened, 1);
}

// A request without a ready video must leave everything alone: no opening event and no pause. Once
// one plays, the pause holds until the result has been handled in a later frame, because the
// provider's event itself changes neither time nor audio.
TEST_F(AdManagerTest, ARewardedVideoPausesTimeAndAudioUntilItsResultIsHandledOnLaterFrames) {
    ADManager& ads = ReadWith(nlohmann::json::object());
    ASSERT_TRUE(RunUntil([&] { return AdsReady(); }, 3.0));
    std::vector<bool> completed;
    auto onCompleted =
        ads.RewardedVideoCompleted.Subscribe([&](bool earned) { completed.push_back(earned); });
    int opened = 0;
    auto onOpened = ads.OnADOpened.Subscribe([&] { ++opened; });

    provider->videoReady = false;
    ads.TryPlayRewardedVideo("shop");
    EXPECT_TRUE(log.Contains("{AD INFO} - Try Play Video"));
    EXPECT_FALSE(log.Contains("{AD INFO} - Play Video"));
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(ads.IsRewardedVideoAvailable("anything"));

    provider->videoReady = true;
    EXPECT_TRUE(ads.IsRewardedVideoAvailable("anything"));
    ads.TryPlayRewardedVideo("shop");
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(ads.RewardedVideoShowing);
    EXPECT_TRUE(ads.FullScreenADShowing());
    EXPECT_EQ(engine::Time::TimeScale(), 0.f);
    EXPECT_TRUE(engine::AudioListener::Pause());
    EXPECT_EQ(ProviderCalls("ShowVideo:shop"), 1);
    EXPECT_EQ(EventParameter("RewardedADShown", "Placement"), "shop");
    // RunFor goes on although game time is stopped, so this shows that nothing but a result, or
    // the time-out, starts time again.
    RunFor(5.0);
    EXPECT_EQ(engine::Time::TimeScale(), 0.f);

    provider->VideoSuccessEvent().Invoke();
    EXPECT_EQ(engine::Time::TimeScale(), 0.f);
    EXPECT_TRUE(completed.empty());
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_EQ(engine::Time::TimeScale(), 1.f);
    EXPECT_FALSE(engine::AudioListener::Pause());
    EXPECT_EQ(completed, std::vector<bool>{true});

    // The completion report is separate from the result event: it is sent by this call, with the
    // placement the caller names.
    ADManager::RewardReceived("shop");
    EXPECT_EQ(EventParameter("RewardedADCompleted", "Placement"), "shop");
}

// The limit is 300 seconds in focus. The first 100 count, the 250 out of focus do not, and 201
// more make 301. Had all of it counted, 350 seconds would already have failed the video at the
// first check. Game time is stopped throughout, so the limit cannot depend on it. The late success
// must not add a second result.
TEST_F(AdManagerTest, AVideoWithoutAResultForFiveMinutesInFocusFailsAndALateResultIsIgnored) {
    ADManager& ads = ReadWith(nlohmann::json::object());
    ASSERT_TRUE(RunUntil([&] { return AdsReady(); }, 3.0));
    provider->videoReady = true;
    std::vector<bool> completed;
    auto onCompleted =
        ads.RewardedVideoCompleted.Subscribe([&](bool earned) { completed.push_back(earned); });
    ads.TryPlayRewardedVideo("shop");
    RunFor(100.0);
    ads.OnApplicationFocus(false);  // time out of focus does not count
    RunFor(250.0);
    ads.OnApplicationFocus(true);
    EXPECT_TRUE(completed.empty());
    EXPECT_EQ(engine::Time::TimeScale(), 0.f);
    RunFor(201.0);
    EXPECT_EQ(completed, std::vector<bool>{false});
    EXPECT_EQ(engine::Time::TimeScale(), 1.f);
    EXPECT_FALSE(engine::AudioListener::Pause());
    EXPECT_FALSE(ads.RewardedVideoShowing);

    provider->VideoSuccessEvent().Invoke();
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_EQ(completed, std::vector<bool>{false});
    EXPECT_TRUE(log.Contains("{AD INFO} - A rewarded video result after its time-out is ignored"));
}

TEST_F(AdManagerTest, RewardedAvailabilityIsPolledEverySixtiethFrame) {
    ADManager& ads = ReadWith(nlohmann::json::object());
    ASSERT_TRUE(RunUntil([&] { return AdsReady(); }, 3.0));
    provider->videoReady = true;
    std::vector<bool> availability;
    auto onStatus =
        ads.RewardedVideoStatusChanged.Subscribe([&](bool ready) { availability.push_back(ready); });
    // Any 120 consecutive frames contain exactly two multiples of 60, so the outcome does not
    // depend on the frame at which the ads became ready.
    for (int i = 0; i < 120; ++i) Step();
    EXPECT_EQ(availability, (std::vector<bool>{true, true}));
}

}  // namespace

namespace {

// The placement passed to the availability query does not have to match the one that is played.
// The refused attempt returns false and logs the try but not the play, which tells the two
// outcomes apart in the log.
TEST_F(AdManagerTest, ARewardedVideoPlaysOnlyWhenReadyAndPausesTimeAndAudioUntilItsResult) {
    ADManager& ads = ReadWith(nlohmann::json::object());
    ASSERT_TRUE(RunUntil([&] { return AdsReady(); }, 3.0));
    int opened = 0;
    auto watch = ads.OnADOpened.Subscribe([&] { ++opened; });

    EXPECT_FALSE(ads.IsRewardedVideoAvailable("Anywhere"));
    EXPECT_FALSE(ads.TryPlayRewardedVideo("Powerup_UI_Magnet"));
    EXPECT_TRUE(log.Contains("{AD INFO} - Try Play Video"));
    EXPECT_FALSE(log.Contains("{AD INFO} - Play Video"));
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(engine::Time::TimeScale(), 1.f);

    provider->videoReady = true;
    EXPECT_TRUE(ads.IsRewardedVideoAvailable("Anywhere"));
    EXPECT_TRUE(ads.TryPlayRewardedVideo("Powerup_UI_Magnet"));
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(ads.RewardedVideoShowing);
    EXPECT_TRUE(log.Contains("{AD INFO} - Play Video"));
    EXPECT_EQ(engine::Time::TimeScale(), 0.f);
    EXPECT_TRUE(engine::AudioListener::Pause());
    EXPECT_EQ(provider->calls.back(), "ShowVideo:Powerup_UI_Magnet");
    TQSDK::VideoSuccessEvent.Invoke();
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_EQ(engine::Time::TimeScale(), 1.f);
    EXPECT_FALSE(engine::AudioListener::Pause());
}

// The poll falls on multiples of the poll interval, and listeners hear of it one frame later: a
// poll on frame 120 is announced on frame 121, and (121 - 1) % 60 is 0. Taking one off the
// recorded frame is therefore part of the rule, not a tolerance.
TEST_F(AdManagerTest, TheAvailabilityIsAnnouncedEverySixtiethFrameOnTheFrameAfter) {
    ADManager& ads = ReadWith(nlohmann::json::object());
    ASSERT_TRUE(RunUntil([&] { return AdsReady(); }, 3.0));
    provider->videoReady = true;
    std::vector<int64_t> frames;
    auto onStatus = ads.RewardedVideoStatusChanged.Subscribe([&](bool ready) {
        EXPECT_TRUE(ready);
        frames.push_back(engine::Time::FrameCount());
    });
    for (int i = 0; i < 130; ++i) Step();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1] - frames[0], ADManager::kAvailabilityPollFrames);
    EXPECT_EQ((frames[0] - 1) % ADManager::kAvailabilityPollFrames, 0);
}

}  // namespace
