// Whole launches on the simulated phone: the advertising plugin answers on its own thread, the
// privacy popup waits for the player, and the statuses survive into the next launch.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/prefs/player_prefs.h"
#include "framework/core/config/config_tools.h"
#include "framework/privacy/consent_service.h"
#include "framework/privacy/privacy_policy_view.h"
#include "tests/framework/metadata/core_environment.h"

namespace Veldane::Privacy {
namespace {

using Events = std::vector<std::pair<ConsentType, ConsentStatus>>;

// Runs the framework from start to popup, with the events of the current service collected in
// order. The event list isn't emptied by a relaunch; a test that wants the second launch's events
// alone clears it first.
class ConsentLaunchTest : public testing::CoreEnvironment {
protected:
    // The metadata and consent nodes, joined by a comma as neighbouring members of one JSON
    // object.
    std::string Nodes() const { return std::string(kStandardMetadata) + "," + kStandardConsent; }

    // Starts the framework, or restarts it when first is false, and listens to the new service.
    // Listening starts after the launch call has returned; the platform's advertising answer is
    // still recorded, because it comes in a later frame. Assigning the subscription replaces the
    // one from the previous launch.
    std::shared_ptr<IConsentService> Launch(bool first = true) {
        if (first)
            Start(Nodes());
        else
            Relaunch(Nodes());
        EXPECT_EQ(started, 1);
        auto service = Service<IConsentService>();
        if (service)
            subscription = service->ConsentStatusChanged().Subscribe(
                [this](ConsentType type, ConsentStatus status) { events.emplace_back(type, status); });
        return service;
    }
    // Looks the service up on each call, so after a relaunch it reports on the new service's ask.
    // A missing service counts as not done, which makes the surrounding Pump fail instead of
    // passing by accident. The cast is needed because AutomaticAsk is reached through the concrete
    // class.
    bool AutomaticAskDone() {
        auto service = std::dynamic_pointer_cast<ConsentService>(Service<IConsentService>());
        return service && service->AutomaticAsk().IsDone();
    }
    // Reads the preferences directly, past the service, to show what would survive a restart. The
    // result is -1 when the key is absent, which keeps "not stored" apart from a stored number.
    static int Stored(ConsentType type) {
        const std::string key = std::string("consent_status_") + ToString(type);
        return engine::PlayerPrefs::HasKey(key) ? engine::PlayerPrefs::GetInt(key) : -1;
    }

    Events events;
    engine::Subscription subscription;
};

TEST_F(ConsentLaunchTest, TheFirstLaunchAsksOnceAndTheSecondAsksNothing) {
    auto service = Launch();
    ASSERT_NE(service, nullptr);
    ASSERT_TRUE(Pump([&] { return popup->Pending().has_value(); }));
    // The platform's answer came, and was stored, before the popup showed.
    EXPECT_EQ(Stored(ConsentType::AdvertisingIdentifier), 1);
    EXPECT_EQ(events, (Events{{ConsentType::AdvertisingIdentifier, ConsentStatus::Granted}}));
    // The platform's answer settles the identifier alone; the types the popup decides stay Unknown
    // until the player accepts.
    EXPECT_EQ(service->GetConsentStatus(ConsentType::PrivacyPolicy), ConsentStatus::Unknown);
    EXPECT_EQ(popup->Configurations(), std::vector<bool>{true});
    // Nothing happens while the player reads.
    Frames(20);
    EXPECT_EQ(events.size(), 1u);

    ASSERT_TRUE(popup->Accept());
    ASSERT_TRUE(Pump([&] { return AutomaticAskDone(); }));
    // The list still starts with the event from before the popup. Accepting adds one event for
    // each of the popup's four types, in priority order.
    EXPECT_EQ(events, (Events{{ConsentType::AdvertisingIdentifier, ConsentStatus::Granted},
                              {ConsentType::PrivacyPolicy, ConsentStatus::Granted},
                              {ConsentType::Analytics, ConsentStatus::Granted},
                              {ConsentType::Profiling, ConsentStatus::Granted},
                              {ConsentType::Over16YearsOld, ConsentStatus::Granted}}));
    for (ConsentType type : {ConsentType::PrivacyPolicy, ConsentType::Analytics, ConsentType::Profiling,
                             ConsentType::Over16YearsOld})
        EXPECT_EQ(Stored(type), 1) << ToString(type);
    EXPECT_EQ(service->GetConsentStatus(ConsentType::PrivacyPolicy), ConsentStatus::Granted);
    // The proxy object is gone with the popup.
    Frames(1);
    EXPECT_EQ(engine::GameObject::Find(PrivacyPolicyView::ProxyObjectName), nullptr);

    // Emptied so that the check below sees the second launch alone. The platform answers Granted
    // again, which equals the stored status, so even that answer raises nothing.
    events.clear();
    service = Launch(false);
    ASSERT_TRUE(Pump([&] { return AutomaticAskDone(); }));
    Frames(5);
    EXPECT_TRUE(popup->Shown().empty());  // the second launch showed no popup
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(service->GetConsentStatus(ConsentType::PrivacyPolicy), ConsentStatus::Granted);
}

// The request is compared as a whole, field by field in declaration order, so two texts that
// changed places would fail the test even though both were present.
TEST_F(ConsentLaunchTest, ThePopupGetsItsEightTextsInOrderWithTheDefaultsWithoutLocalization) {
    Launch();
    ASSERT_TRUE(Pump([&] { return popup->Pending().has_value(); }));
    EXPECT_EQ(
        *popup->Pending(),
        (platform::PrivacyPopupRequest{
            "Important Notice", "I confirm I have read and accept the Privacy Policy and Terms of Service.",
            "Terms of Service", "Privacy Policy", "Accept & Continue", "https://publisher.example/terms",
            "https://publisher.example/privacy", "You need to accept the privacy policy first."}));
    EXPECT_TRUE(log.Contains(PrivacyPolicyView::kNoLocalization));
}

TEST_F(ConsentLaunchTest, LimitTrackingTurnedOnBetweenLaunchesIsStoredAsDenied) {
    Launch();
    ASSERT_TRUE(Pump([&] { return popup->Pending().has_value(); }));
    popup->Accept();
    ASSERT_TRUE(Pump([&] { return AutomaticAskDone(); }));

    // Changes the simulated phone's setting while the first launch's statuses stay stored, as when
    // a player changes it between two sessions.
    auto settings = advertisements->Settings();
    settings.limitAdTracking = true;
    advertisements->SetSettings(settings);
    events.clear();
    auto service = Launch(false);
    ASSERT_TRUE(Pump([&] { return AutomaticAskDone(); }));
    // The stored status goes from 1 to 2 and raises one event. The four types from the popup keep
    // their stored answers, so they raise none.
    EXPECT_EQ(events, (Events{{ConsentType::AdvertisingIdentifier, ConsentStatus::Denied}}));
    EXPECT_EQ(Stored(ConsentType::AdvertisingIdentifier), 2);
    EXPECT_EQ(service->GetConsentStatus(ConsentType::AdvertisingIdentifier), ConsentStatus::Denied);
    EXPECT_TRUE(popup->Shown().empty());  // the second launch showed no popup
}

TEST_F(ConsentLaunchTest, ASilentAdvertisingPluginDelaysThePopupOnlyBoundedly) {
    auto settings = advertisements->Settings();
    // The plugin takes the request but gives no answer, so each wait for it has to run into its
    // time limit.
    settings.answers = false;
    advertisements->SetSettings(settings);
    auto service = Launch();
    // Two waits of five seconds: the start's and the ask's own.
    ASSERT_TRUE(Pump([&] { return popup->Pending().has_value(); }, 30, 0.5f));
    // Running out of time isn't treated as a refusal: the identifier stays Unknown rather than
    // Denied.
    EXPECT_EQ(service->GetConsentStatus(ConsentType::AdvertisingIdentifier), ConsentStatus::Unknown);
    popup->Accept();
    ASSERT_TRUE(Pump([&] { return AutomaticAskDone(); }));
    EXPECT_EQ(service->GetConsentStatus(ConsentType::PrivacyPolicy), ConsentStatus::Granted);
    // The pass-through view kept the advertising identifier as the platform left it.
    EXPECT_EQ(service->GetConsentStatus(ConsentType::AdvertisingIdentifier), ConsentStatus::Unknown);
}

// Asks run one after another. The automatic ask holds the popup, and a second ask made meanwhile
// has to wait until the first is finished.
TEST_F(ConsentLaunchTest, AsksWhileThePopupIsUpWaitTheirTurn) {
    auto service = Launch();
    ASSERT_TRUE(Pump([&] { return popup->Pending().has_value(); }));
    // The SDK asks for the privacy policy and analytics while the start's popup is up.
    auto later = service->AskForConsentAsync(ConsentType::PrivacyPolicy | ConsentType::Analytics);
    // Gives the second ask five frames in which it could wrongly open a popup on top of the first.
    Frames(5);
    EXPECT_EQ(popup->Shown().size(), 1u);
    EXPECT_FALSE(later.IsDone());

    popup->Accept();
    // The first request is gone once accepted, so a pending one here is the second ask's. It is
    // shown even though its types have just been granted: an explicit ask doesn't skip types that
    // are already decided.
    ASSERT_TRUE(Pump([&] { return popup->Pending().has_value(); }));
    EXPECT_EQ(popup->Shown().size(), 2u);
    // The two tasks finish separately: the automatic ask is complete while the later one still
    // waits for its own popup.
    EXPECT_TRUE(AutomaticAskDone());
    EXPECT_FALSE(later.IsDone());
    popup->Accept();
    ASSERT_TRUE(Pump([&] { return later.IsDone(); }));
    ASSERT_TRUE(later.Result().IsSuccess());
    // The popup decides all four of its types; they were granted already, so nothing changes.
    EXPECT_EQ(later.Result().ConsentsStates()->size(), 4u);
    // One event from the platform and four from the first popup make 5; the second popup adds
    // none.
    EXPECT_EQ(events.size(), 5u);
}

TEST_F(ConsentLaunchTest, AskingForOver16AloneShowsThePopupForAllItsTypes) {
    // The same popup, but with the automatic ask turned off, so the popup seen below can come from
    // the explicit ask alone.
    const std::string consent = R"("consent": {"consentTypeViewConfigurations": [
        {"consentType": "PrivacyPolicy, Analytics, Profiling, Over16YearsOld",
         "consentViewTypeName": "Veldane.Privacy.PrivacyPolicyView", "askForConsentAutomatically": false}],
        "consentStatusDataTypeName": "Veldane.Privacy.Data.PlayerPrefsConsentStatusData"})";
    Start(std::string(kStandardMetadata) + "," + consent);
    auto service = Service<IConsentService>();
    ASSERT_NE(service, nullptr);
    // Stores Denied directly in the preferences. Accepting the popup must replace it, which the
    // last check sees as 1, although the ask named another type.
    engine::PlayerPrefs::SetInt("consent_status_Analytics", 2);
    auto task = service->AskForConsentAsync(ConsentType::Over16YearsOld);
    ASSERT_TRUE(Pump([&] { return popup->Pending().has_value(); }));
    popup->Accept();
    ASSERT_TRUE(Pump([&] { return task.IsDone(); }));
    ASSERT_TRUE(task.Result().IsSuccess());
    // The result lists the four types the view is configured for, not just the one asked for, and
    // Analytics already has its new status.
    EXPECT_EQ(*task.Result().ConsentsStates(),
              (std::vector<ConsentState>{{ConsentType::PrivacyPolicy, ConsentStatus::Granted},
                                         {ConsentType::Analytics, ConsentStatus::Granted},
                                         {ConsentType::Profiling, ConsentStatus::Granted},
                                         {ConsentType::Over16YearsOld, ConsentStatus::Granted}}));
    EXPECT_EQ(Stored(ConsentType::Analytics), 1);
}

// The identifier's view hands back the state it was given. The ask succeeds with the platform's
// status, raises no event and opens no popup; the one popup counted at the end is from the launch.
TEST_F(ConsentLaunchTest, AskingForTheAdvertisingIdentifierNeverChangesIt) {
    auto service = Launch();
    ASSERT_TRUE(Pump([&] { return popup->Pending().has_value(); }));
    popup->Accept();
    ASSERT_TRUE(Pump([&] { return AutomaticAskDone(); }));
    events.clear();
    auto task = service->AskForConsentAsync(ConsentType::AdvertisingIdentifier);
    ASSERT_TRUE(Pump([&] { return task.IsDone(); }));
    ASSERT_TRUE(task.Result().IsSuccess());
    EXPECT_EQ(*task.Result().ConsentsStates(),
              (std::vector<ConsentState>{{ConsentType::AdvertisingIdentifier, ConsentStatus::Granted}}));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(popup->Shown().size(), 1u);
}

TEST_F(ConsentLaunchTest, TheShippedConfigurationShowsThePopupOnTheFirstLaunch) {
    // The built-in configuration as it ships (it starts the framework by itself).
    engine::Application::SetContentPath(previousContent);
    // Must come before Core::Create, so that the configuration is read from the content path just
    // set and not taken from what was cached earlier.
    Config::ConfigTools::ResetConfigCache();
    Core::Create();
    EXPECT_TRUE(Config::ConfigTools::IsConfigFileUnchanged());
    auto service = std::dynamic_pointer_cast<ConsentService>(Service<IConsentService>());
    ASSERT_NE(service, nullptr);
    // Each consent type has a view in this configuration, so no ask can fail here for lack of one.
    EXPECT_EQ(service->SupportedConsentTypes(), ConsentType::All);
    ASSERT_TRUE(Pump([&] { return popup->Pending().has_value(); }));
    EXPECT_EQ(popup->Pending()->title, "Important Notice");
    // The two addresses are checked for being present, not for their text, so the configuration
    // can change them without breaking this test.
    EXPECT_FALSE(popup->Pending()->ppUrl.empty());
    EXPECT_FALSE(popup->Pending()->tosUrl.empty());
    EXPECT_EQ(popup->Configurations(), std::vector<bool>{true});
    popup->Accept();
    ASSERT_TRUE(Pump([&] { return AutomaticAskDone(); }));
    EXPECT_EQ(service->GetConsentStatus(ConsentType::PrivacyPolicy), ConsentStatus::Granted);
}

}  // namespace
}  // namespace Veldane::Privacy
