// The privacy popup as drawn in the desktop game: built while the plugin has a popup up, its
// buttons answering through the plugin, gone once accepted.
#include "platform/privacy/privacy_popup_overlay.h"

#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/net/url_opener.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_test_driver.h"
#include "platform/java/java_bridge.h"
#include "platform/privacy/privacy_popup_plugin.h"

namespace platform {
namespace {

using engine::ui::UiTestDriver;

// Joins the plugin, which holds the pending popup, to the overlay, which draws it, and collects
// what both report in the two vectors.
class PrivacyPopupOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Screen::Set(1080, 1920);
        plugin = PrivacyPopupPlugin::Install(
            {false, 0},
            [this](std::string, std::string method, std::string) { closeMessages.push_back(method); });
        engine::ui::UiSystem::Get();
        engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
        overlay = PrivacyPopupOverlay::Install();
        // Stands in for the system browser: it notes the address and answers true, as if the page
        // had opened.
        engine::UrlOpener::SetLauncher([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    // Both callbacks capture this fixture, so they are removed before it is destroyed.
    void TearDown() override {
        PrivacyPopupPlugin::Uninstall();
        engine::UrlOpener::SetLauncher({});
    }
    // Makes the call a game would make. The first text is the title, the fifth the accept button's
    // label, then come the two addresses, and the last is the cancel message.
    static void Show() {
        java::JavaBridge::CallStatic(
            PrivacyPopupPlugin::JavaClassName, "ShowTosAndPrivacyPolicyPopup",
            {"Welcome", "Please read", "Terms", "Privacy", "I agree", "https://p.example/terms",
             "https://p.example/privacy", "Accept to play"});
    }
    // Paths start below the overlay's panel, and the tests use them only once the overlay is known
    // to be showing.
    engine::GameObject& Find(const char* path) {
        engine::Transform* found = overlay->Panel()->transform().Find(path);
        EXPECT_NE(found, nullptr) << path;
        return found->gameObject();
    }

    engine::Runtime runtime;
    std::shared_ptr<PrivacyPopupPlugin> plugin;
    PrivacyPopupOverlay* overlay = nullptr;
    std::vector<std::string> closeMessages;
    std::vector<std::string> opened;
};

TEST_F(PrivacyPopupOverlayTest, ShowsThePendingPopupAndAcceptsThroughItsButton) {
    // Frames without a pending popup must not bring the overlay up.
    UiTestDriver::RunFrames(2);
    EXPECT_FALSE(overlay->Showing());
    Show();
    // The call only makes the popup pending in the plugin. The overlay picks it up during a frame,
    // so one has to run before it shows.
    UiTestDriver::RunFrames(1);
    ASSERT_TRUE(overlay->Showing());
    EXPECT_EQ(Find("Panel/Title").GetComponent<engine::ui::Text>()->GetText(), "Welcome");
    EXPECT_EQ(Find("Panel/AcceptButton/Label").GetComponent<engine::ui::Text>()->GetText(), "I agree");

    UiTestDriver::Click(Find("Panel/TermsButton"));
    UiTestDriver::Click(Find("Panel/PrivacyButton"));
    EXPECT_EQ(opened, (std::vector<std::string>{"https://p.example/terms", "https://p.example/privacy"}));
    // Opening the two documents is not an answer, so the popup is still pending.
    EXPECT_TRUE(plugin->Pending().has_value());

    UiTestDriver::Click(Find("Panel/AcceptButton"));
    EXPECT_EQ(plugin->Accepted(), 1);
    EXPECT_EQ(closeMessages, (std::vector<std::string>{PrivacyPopupPlugin::CloseMessage}));
    // The plugin counts the acceptance at once, but the overlay needs frames to notice that
    // nothing is pending and go away.
    UiTestDriver::RunFrames(2);
    EXPECT_FALSE(overlay->Showing());
}

TEST_F(PrivacyPopupOverlayTest, ATapBesideThePanelKeepsThePopupAndShowsItsCancelMessage) {
    Show();
    UiTestDriver::RunFrames(1);
    ASSERT_TRUE(overlay->Showing());
    // On the 1080 by 1920 screen this is the horizontal middle, close to one end of the height and
    // outside the panel.
    UiTestDriver::ClickAt({540.f, 100.f});
    EXPECT_TRUE(plugin->Pending().has_value());
    EXPECT_EQ(plugin->Accepted(), 0);
    // The tap neither accepts nor closes. It only brings up the last text passed to the popup
    // call.
    EXPECT_EQ(Find("Panel/CancelMessage").GetComponent<engine::ui::Text>()->GetText(), "Accept to play");
}

}  // namespace
}  // namespace platform
