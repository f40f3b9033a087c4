// The simulated privacy popup: its eight texts, its one reply, and who accepts it.
#include "platform/privacy/privacy_popup_plugin.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/debug.h"
#include "engine/core/runtime.h"
#include "engine/net/url_opener.h"
#include "platform/java/java_bridge.h"

namespace platform {
namespace {

// One message as the plugin's callback got it. The thread is noted inside the callback, so a test
// can tell whether the plugin's own thread sent it.
struct Sent {
    std::string object, method;
    std::thread::id thread;
};

class PrivacyPopupPluginTest : public ::testing::Test {
protected:
    engine::Runtime runtime;  // what the plugins install is the runtime's
    void SetUp() override {
        engine::Debug::SetEchoToStderr(false);
        // Without auto-accept a popup stays pending until a test calls Accept. Tests of the
        // headless behaviour install again over this one.
        Install({false, 0});
    }
    void TearDown() override {
        // The plugin has to go before the fixture's members do: its callback uses mutex and sent,
        // which are declared after plugin and would be destroyed first.
        PrivacyPopupPlugin::Uninstall();
        plugin.reset();
        // The launcher in the button test holds a reference to that test's local vector, so it
        // must not stay behind for later tests.
        engine::UrlOpener::SetLauncher({});
        engine::Debug::SetEchoToStderr(true);
    }

    void Install(PrivacyPopupSettings settings) {
        plugin = PrivacyPopupPlugin::Install(settings,
                                             [this](std::string object, std::string method, std::string) {
                                                 // A delayed accept runs this on the plugin's thread
                                                 // while the test thread reads sent, so both sides
                                                 // take the lock.
                                                 std::lock_guard lock(mutex);
                                                 sent.push_back({object, method, std::this_thread::get_id()});
                                             });
    }
    static void Show(const std::string& title) {
        java::JavaBridge::CallStatic(PrivacyPopupPlugin::JavaClassName, "ShowTosAndPrivacyPolicyPopup",
                                     {title, "text", "terms", "privacy", "ok", "https://p.example/terms",
                                      "https://p.example/privacy", "accept first"});
    }
    std::vector<Sent> Messages() {
        std::lock_guard lock(mutex);
        return sent;
    }

    std::shared_ptr<PrivacyPopupPlugin> plugin;
    std::mutex mutex;
    std::vector<Sent> sent;
    engine::LogCapture log;
};

TEST_F(PrivacyPopupPluginTest, ThePopupWaitsForTheAcceptAndThenSendsTheCloseMessage) {
    java::JavaBridge::CallStatic(PrivacyPopupPlugin::JavaClassName, "ConfigureTosAndPrivacyPolicyPopup",
                                 {false});
    Show("Notice");
    ASSERT_TRUE(plugin->Pending().has_value());
    EXPECT_EQ(*plugin->Pending(),
              (PrivacyPopupRequest{"Notice", "text", "terms", "privacy", "ok", "https://p.example/terms",
                                   "https://p.example/privacy", "accept first"}));
    EXPECT_FALSE(plugin->PausesEngine());
    EXPECT_TRUE(Messages().empty());

    // Leaving without accepting only shows the cancel message.
    EXPECT_EQ(plugin->Dismiss(), "accept first");
    EXPECT_TRUE(plugin->Pending().has_value());

    EXPECT_TRUE(plugin->Accept());
    EXPECT_FALSE(plugin->Pending().has_value());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].object, "core_default_pp_tos_view");
    EXPECT_EQ(Messages()[0].method, "NativePopupClosed");
    // With nothing pending a second accept is refused and not counted, so the total stays at 1.
    EXPECT_FALSE(plugin->Accept());
    EXPECT_EQ(plugin->Accepted(), 1);
}

TEST_F(PrivacyPopupPluginTest, HeadlessTheDelayedAcceptComesFromThePluginThreadOnce) {
    // A delay of 0 still hands the accept to the plugin's thread, so the test must wait for it
    // before it looks at the messages.
    Install({true, 0});
    Show("first");
    ASSERT_TRUE(plugin->WaitUntilIdle());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].thread, std::this_thread::get_id());
    EXPECT_FALSE(plugin->Pending().has_value());
    EXPECT_EQ(plugin->Shown().size(), 1u);
}

TEST_F(PrivacyPopupPluginTest, AScheduledAcceptOnlyClosesThePopupItWasMadeFor) {
    // With an hour's delay no scheduled accept comes due during the test. The one accept counted
    // is the manual one for "first", and "second" must stay pending.
    Install({true, 3600});
    Show("first");
    EXPECT_TRUE(plugin->Accept());
    Show("second");
    EXPECT_EQ(plugin->Pending()->title, "second");
    EXPECT_EQ(plugin->Accepted(), 1);
}

TEST_F(PrivacyPopupPluginTest, TheButtonsOpenTheirAddresses) {
    std::vector<std::string> opened;
    engine::UrlOpener::SetLauncher([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    // Without a popup there is no address to open. The launcher is not reached either, as opened
    // ends with exactly the two later addresses.
    EXPECT_FALSE(plugin->OpenPrivacyPolicy());
    Show("Notice");
    EXPECT_TRUE(plugin->OpenTermsOfService());
    EXPECT_TRUE(plugin->OpenPrivacyPolicy());
    EXPECT_EQ(opened, (std::vector<std::string>{"https://p.example/terms", "https://p.example/privacy"}));
}

TEST_F(PrivacyPopupPluginTest, WrongCallsRaiseLikeTheBridge) {
    // Three texts where eight are expected.
    EXPECT_THROW(java::JavaBridge::CallStatic(PrivacyPopupPlugin::JavaClassName,
                                              "ShowTosAndPrivacyPolicyPopup", {"only", "three", "texts"}),
                 java::JavaException);
    // A text where the flag is expected.
    EXPECT_THROW(java::JavaBridge::CallStatic(PrivacyPopupPlugin::JavaClassName,
                                              "ConfigureTosAndPrivacyPolicyPopup", {"yes"}),
                 java::JavaException);
    // A refused call must not leave a popup behind in the history.
    EXPECT_TRUE(plugin->Shown().empty());
}

TEST(PrivacyPopupSettingsTest, TheWindowWaitsAndHeadlessAcceptsUnlessTold) {
    engine::Debug::SetEchoToStderr(false);
    // The capture spans the whole test, so the count of 2 at the end also proves that the null and
    // the well-formed sections log nothing.
    engine::LogCapture log;
    // A null section leaves the defaults, which depend on the second argument: false for a window,
    // true for headless.
    EXPECT_FALSE(PrivacyPopupSettings::FromJson(nullptr, false).autoAccept);
    EXPECT_TRUE(PrivacyPopupSettings::FromJson(nullptr, true).autoAccept);
    const auto section = nlohmann::json::parse(
        R"({"waitForPlayer": false, "headlessAutoAccept": false, "acceptDelaySeconds": 2.5})");
    // Each mode has its own key: waitForPlayer false turns auto-accept on in a window,
    // headlessAutoAccept false turns it off when headless.
    EXPECT_TRUE(PrivacyPopupSettings::FromJson(section, false).autoAccept);
    EXPECT_FALSE(PrivacyPopupSettings::FromJson(section, true).autoAccept);
    EXPECT_DOUBLE_EQ(PrivacyPopupSettings::FromJson(section, true).acceptDelaySeconds, 2.5);
    // The number 1 is not taken as true, nor "soon" as a delay. Each logs one error, and
    // auto-accept keeps its headless default.
    const auto broken = nlohmann::json::parse(R"({"headlessAutoAccept": 1, "acceptDelaySeconds": "soon"})");
    EXPECT_TRUE(PrivacyPopupSettings::FromJson(broken, true).autoAccept);
    EXPECT_EQ(log.Count(engine::LogType::Error), 2);
    engine::Debug::SetEchoToStderr(true);
}

}  // namespace
}  // namespace platform
