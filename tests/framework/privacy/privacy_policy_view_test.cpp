// The privacy-policy popup as a consent view: its native calls, its texts and its one reply.
#include "framework/privacy/privacy_policy_view.h"

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "framework/core/service_interfaces.h"
#include "framework/privacy/advertising_identifier_consent_view.h"
#include "framework/privacy/localization_texts.h"
#include "framework/privacy/privacy_policy_view_controller.h"
#include "framework/utilities/native_proxy_utility.h"
#include "framework/utilities/type_registry.h"
#include "tests/framework/metadata/core_environment.h"

namespace Veldane::Privacy {
namespace {

// Stands in for a real localization service. It has no state and its lifecycle hooks do nothing,
// because the texts in these tests come from the lookup function that WithLocalization installs.
class FakeLocalization : public CoreService, public virtual Localization::ILocalizationService {
protected:
    void InitializeService() override {}
    void DeinitializeService() override {}
};

class PrivacyPolicyViewTest : public testing::CoreEnvironment {
protected:
    void SetUp() override {
        CoreEnvironment::SetUp();
        // The configuration picks a service type by this string, so it must match the one in
        // WithLocalization exactly.
        Reflection::TypeRegistry::Register<FakeLocalization>("Tests.Privacy.FakeLocalization")
            .Base<CoreService>()
            .Implements<Localization::ILocalizationService>();
    }
    void TearDown() override {
        // The lookup is set through a static call and captures this fixture, so it is replaced
        // here before lookedUp and the fixture go away.
        LocalizationTexts::SetLookup({});
        CoreEnvironment::TearDown();
    }

    // Call it before Start, as both localized tests do, so that the service type is already in the
    // configuration when the framework starts.
    void WithLocalization() {
        servicesConfig = R"("localizationServiceType":"Tests.Privacy.FakeLocalization")";
        LocalizationTexts::SetLookup([this](Localization::ILocalizationService&, const std::string& key) {
            lookedUp.push_back(key);
            // The prefix tells a looked-up text from a default one: "pp_cancel_label" comes back
            // as "L:pp_cancel_label".
            return "L:" + key;
        });
    }

    // Keeps the view in the fixture, so it lives on while its task is pending and the test can
    // still ask IsShowing. A second call replaces the view.
    engine::Task<ConsentViewResult> ShowNew(std::vector<ConsentState> states) {
        view = std::make_shared<PrivacyPolicyView>();
        return view->Show(std::move(states));
    }

    std::shared_ptr<PrivacyPolicyView> view;
    std::vector<std::string> lookedUp;
};

TEST_F(PrivacyPolicyViewTest, TheCloseMessageGrantsEveryGivenStateInOrder) {
    Start(kStandardMetadata);
    auto task = ShowNew({{ConsentType::PrivacyPolicy, ConsentStatus::Unknown},
                         {ConsentType::Analytics, ConsentStatus::Denied}});
    ASSERT_TRUE(popup->Pending().has_value());
    EXPECT_NE(engine::GameObject::Find(PrivacyPolicyView::ProxyObjectName), nullptr);
    // Passing frames alone must not finish the task; it waits for the popup's reply.
    Frames(10);
    EXPECT_FALSE(task.IsDone());

    ASSERT_TRUE(popup->Accept());
    ASSERT_TRUE(Pump([&] { return task.IsDone(); }));
    ASSERT_TRUE(task.Result().IsSuccess());
    // One acceptance covers the whole request: Unknown and Denied both turn into Granted, and the
    // order of the input is kept.
    EXPECT_EQ(*task.Result().ConsentsStates(),
              (std::vector<ConsentState>{{ConsentType::PrivacyPolicy, ConsentStatus::Granted},
                                         {ConsentType::Analytics, ConsentStatus::Granted}}));
    EXPECT_FALSE(view->IsShowing());
    // A frame passes before the proxy is expected to be gone, so nothing is promised about the
    // object right after the reply.
    Frames(1);
    EXPECT_EQ(engine::GameObject::Find(PrivacyPolicyView::ProxyObjectName), nullptr);

    // A later popup makes its proxy object again.
    auto again = ShowNew({{ConsentType::Profiling, ConsentStatus::Unknown}});
    EXPECT_NE(engine::GameObject::Find(PrivacyPolicyView::ProxyObjectName), nullptr);
    popup->Accept();
    ASSERT_TRUE(Pump([&] { return again.IsDone(); }));
    EXPECT_EQ(popup->Shown().size(), 2u);
}

TEST_F(PrivacyPolicyViewTest, OneViewObjectShowsOnePopupAtATime) {
    Start(kStandardMetadata);
    auto first = ShowNew({{ConsentType::PrivacyPolicy, ConsentStatus::Unknown}});
    // Calls Show on the same view, since ShowNew would make another one. The refusal is an error
    // result on a finished task, and the first request stays pending.
    auto second = view->Show({{ConsentType::PrivacyPolicy, ConsentStatus::Unknown}});
    ASSERT_TRUE(second.IsDone());
    EXPECT_EQ(second.Result().Error(), PrivacyPolicyView::kAlreadyShowing);
    EXPECT_EQ(popup->Shown().size(), 1u);
    EXPECT_FALSE(first.IsDone());
}

TEST_F(PrivacyPolicyViewTest, LocalizedTextsAreLookedUpInTheirOrder) {
    WithLocalization();
    Start(kStandardMetadata);
    ShowNew({{ConsentType::PrivacyPolicy, ConsentStatus::Unknown}});
    ASSERT_TRUE(popup->Pending().has_value());
    // The lookup order is not quite the field order of the request: the cancel label is looked up
    // right after the acknowledge label, while in the request the two addresses sit between them.
    EXPECT_EQ(lookedUp, (std::vector<std::string>{"pp_popup_title", "pp_popup_contents_both",
                                                  "pp_tos_button_label", "pp_privacy_policy_button_label",
                                                  "pp_ack_button_label", "pp_cancel_label"}));
    // The two addresses carry no "L:" prefix, because they do not go through the lookup.
    EXPECT_EQ(*popup->Pending(),
              (platform::PrivacyPopupRequest{"L:pp_popup_title", "L:pp_popup_contents_both",
                                             "L:pp_tos_button_label", "L:pp_privacy_policy_button_label",
                                             "L:pp_ack_button_label", "https://publisher.example/terms",
                                             "https://publisher.example/privacy", "L:pp_cancel_label"}));
    EXPECT_FALSE(log.Contains(PrivacyPolicyView::kNoLocalization));
}

TEST_F(PrivacyPolicyViewTest, TheNodeCanTurnLocalizationOffAndSetTheTextsAndThePause) {
    WithLocalization();
    // The raw string starts with a comma because it continues the standard metadata as one more
    // node beside the existing ones.
    Start(std::string(kStandardMetadata) + R"(, "core.default_pp_screen": {
        "useLocalizationModule": false, "pauseOrvinWhenDisplayingPopup": false,
        "popupTitleText": "Before you play", "termsOfServiceButtonLabelText": "Terms"})");
    ShowNew({{ConsentType::PrivacyPolicy, ConsentStatus::Unknown}});
    ASSERT_TRUE(popup->Pending().has_value());
    // The service is configured here, so an empty list shows that the node's flag alone stops the
    // lookups.
    EXPECT_TRUE(lookedUp.empty());
    EXPECT_EQ(popup->Pending()->title, "Before you play");
    EXPECT_EQ(popup->Pending()->tosButton, "Terms");
    // The node gives no text for this button, so the default stays. Settings are overridden one by
    // one, not as a block.
    EXPECT_EQ(popup->Pending()->ppButton, "Privacy Policy");
    // Exactly one configuration call is made, and it carries the node's pause flag.
    EXPECT_EQ(popup->Configurations(), std::vector<bool>{false});
    EXPECT_FALSE(log.Contains(PrivacyPolicyView::kNoLocalization));
}

TEST_F(PrivacyPolicyViewTest, WithoutTheMetadataServiceTheShowFaultsAndLeavesNoProxy) {
    // The framework exists but has not started: no service exists yet.
    WriteConfig(kStandardMetadata);
    Core::Create();
    auto task = ShowNew({{ConsentType::PrivacyPolicy, ConsentStatus::Unknown}});
    // The failure arrives as a task that is already finished and faulted, not as an exception
    // thrown out of Show.
    ASSERT_TRUE(task.IsDone());
    EXPECT_TRUE(task.IsFaulted());
    EXPECT_FALSE(view->IsShowing());
    EXPECT_TRUE(popup->Shown().empty());
    Frames(1);
    EXPECT_EQ(engine::GameObject::Find(PrivacyPolicyView::ProxyObjectName), nullptr);
}

TEST_F(PrivacyPolicyViewTest, WithoutThePopupPluginTheShowFaults) {
    Start(kStandardMetadata);
    // Removed after Start, so the metadata is available and the missing plugin is the only
    // difference from a working popup.
    platform::PrivacyPopupPlugin::Uninstall();
    auto task = ShowNew({{ConsentType::PrivacyPolicy, ConsentStatus::Unknown}});
    ASSERT_TRUE(task.IsDone());
    EXPECT_TRUE(task.IsFaulted());
    EXPECT_FALSE(view->IsShowing());
}

TEST_F(PrivacyPolicyViewTest, TheControllerRaisesTheCloseOnlyForItsMessage) {
    Start(kStandardMetadata);
    // Uses its own object name, so the controller is tested without a view.
    auto* controller =
        Native::NativeProxyUtility::GetOrAddNativeProxy<PrivacyPolicyViewController>("test_pp_proxy");
    ASSERT_NE(controller, nullptr);
    int closes = 0;
    auto subscription = controller->PopupClosed.Subscribe([&] { ++closes; });
    engine::SendMessage("test_pp_proxy", "NativePopupClosed", "anything");
    // The first message counts whatever its payload says; this one has another method name and
    // must leave the count at 1.
    engine::SendMessage("test_pp_proxy", "NativePopupOpened", "");
    Frames(1);
    EXPECT_EQ(closes, 1);
}

TEST(AdvertisingIdentifierConsentViewTest, ReturnsTheStatesItWasGiven) {
    AdvertisingIdentifierConsentView view;
    EXPECT_EQ(view.SupportedConsentTypes(), ConsentType::AdvertisingIdentifier);
    // Denied comes back as Denied, unlike in the policy view, where the reply grants every state.
    // No started framework is needed either.
    const std::vector<ConsentState> states{{ConsentType::AdvertisingIdentifier, ConsentStatus::Denied}};
    auto task = view.Show(states);
    ASSERT_TRUE(task.IsDone());
    EXPECT_EQ(*task.Result().ConsentsStates(), states);
}

TEST(ConsentTypeTest, TextFormsNameMembersAndCombinationsInBitOrder) {
    EXPECT_EQ(ToString(ConsentType::None), "None");
    EXPECT_EQ(ToString(ConsentType::All), "All");
    EXPECT_EQ(ToString(ConsentType::Over16YearsOld), "Over16YearsOld");
    EXPECT_EQ(ToString(ConsentType::Over16YearsOld | ConsentType::PrivacyPolicy),
              "PrivacyPolicy, Over16YearsOld");
    // 23 is 1 + 2 + 4 + 16, which gives four names, listed from the lowest bit up.
    EXPECT_EQ(ToString(static_cast<ConsentType>(23)), "PrivacyPolicy, Analytics, Profiling, Over16YearsOld");
    // 33 is 32 + 1. The text is the plain number, with no partial list of names for the bits that
    // have one.
    EXPECT_EQ(ToString(static_cast<ConsentType>(33)), "33");
    EXPECT_EQ(ToString(static_cast<ConsentStatus>(5)), "5");
}

}  // namespace
}  // namespace Veldane::Privacy
