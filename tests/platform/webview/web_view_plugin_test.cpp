// The simulated web-view plugin: its three classes' calls, the reports each answers with, when
// and on which thread, and what the player's overlay can do.
#include "platform/webview/web_view_plugin.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "platform/java/java_bridge.h"

namespace platform::webview {
namespace {

using java::JavaBridge;

// The messages a named proxy object received, as "method id".
class Receiver : public engine::Component {
public:
    // Not owned; points at one of the fixture's vectors and must be set before a message arrives.
    std::vector<std::string>* into = nullptr;
    void Awake() override {
        for (const char* method :
             {"OnAdShown", "OnAdFailedToShow", "OnAdClicked", "OnAdHidden", "OnBannerShown",
              "OnBannerFailedToShow", "OnBannerClicked", "OnBannerOverriden", "OnBannerUnloaded"})
            AddMessageHandler(method, [this, method](const std::string& id) {
                into->push_back(std::string(method) + " " + id);
            });
    }
};

// One call to the rewarded listener, with its three arguments joined by spaces and the thread that
// made it.
struct ListenerCall {
    std::string text;
    std::thread::id thread;
};

class WebViewPluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Debug::SetEchoToStderr(false);
        WebViewSettings settings;
        // The three kinds get the same timing: shown after 0.5 s, and a promotion that closes by
        // itself does so 2 s later.
        for (auto* kind : {&settings.interstitial, &settings.rewarded, &settings.banner}) {
            kind->latencySeconds = 0.5;
            kind->showSeconds = 2.0;
        }
        WebViewPlugin::Install(settings);
        for (auto [name, into] : {std::pair{WebViewPlugin::kInterstitialReceiver, &interstitialMessages},
                                  std::pair{WebViewPlugin::kBannerReceiver, &bannerMessages}}) {
            auto* object = engine::GameObject::Create(name);
            // Kept inactive while the component is added, so that into is set before the object is
            // switched on.
            object->SetActive(false);
            object->AddComponent<Receiver>()->into = into;
            object->SetActive(true);
        }
    }
    void TearDown() override { engine::Debug::SetEchoToStderr(true); }

    // Frames of 0.1 s, the plugin's thread done before each, as the headless loop runs them.
    void Run(double seconds) {
        // The small margin absorbs rounding. Ten additions of 0.1 give slightly less than 1.0, so
        // without it Run(1.0) would step an eleventh frame.
        for (double t = 0; t < seconds - 1e-9; t += 0.1) {
            WebViewPlugin::WaitUntilIdle();
            runtime.Step(0.1f);
        }
        // Lets the thread finish what the last frame made due, then delivers it with a frame of
        // zero length, so no time is added.
        WebViewPlugin::WaitUntilIdle();
        runtime.Step(0.f);
    }
    // Builds a listener that notes its calls. They come on the plugin's thread, hence the lock.
    std::shared_ptr<java::JavaProxy> Listener() {
        auto proxy = std::make_shared<java::JavaProxy>(WebViewPlugin::kListenerInterface);
        proxy->On("OnAdEventReceived", [this](java::JavaArgs& args) -> java::JavaValue {
            std::lock_guard lock(mutex);
            // An empty third argument leaves a trailing space, which is why the click is expected
            // as "r click ".
            listened.push_back({args[0].AsString() + " " + args[1].AsString() + " " + args[2].AsString(),
                                std::this_thread::get_id()});
            return {};
        });
        return proxy;
    }
    // Gives back a copy made under the lock, so a test can go through it freely.
    std::vector<ListenerCall> Listened() {
        std::lock_guard lock(mutex);
        return listened;
    }
    static void ShowInterstitial(const std::string& id) {
        JavaBridge::CallStatic(WebViewPlugin::kInterstitialClass, "ShowInterstitial",
                               {id, "/data/host.html", R"({"$asset_path_0$":"/data/c.mp4"})"});
    }
    static void ShowBanner(const std::string& id) {
        JavaBridge::CallStatic(WebViewPlugin::kBannerClass, "ShowBanner", {id, "/data/banner.html", "{}"});
    }

    engine::Runtime runtime;
    std::vector<std::string> interstitialMessages, bannerMessages;
    std::mutex mutex;
    std::vector<ListenerCall> listened;
};

TEST(WebViewSettingsTest, ReadsItsSectionKeepsDefaultsOnBadValuesAndWaitsForNoOneHeadless) {
    const auto s = WebViewSettings::FromJson(nlohmann::json::parse(R"({"waitForPlayer": true,
        "interstitial": {"show": "fail", "latencySeconds": 0.1, "showSeconds": 4, "click": true},
        "rewarded": {"show": "silent", "watchToEnd": false}, "banner": {"latencySeconds": "soon"}})"),
                                             false);
    // The second argument says whether the run is headless. In a window waitForPlayer is honoured;
    // the headless read further down turns it off, as there is no player to wait for.
    EXPECT_TRUE(s.waitForPlayer);
    EXPECT_EQ(s.interstitial.show, simulation::AnswerMode::Fail);
    EXPECT_DOUBLE_EQ(s.interstitial.latencySeconds, 0.1);
    EXPECT_DOUBLE_EQ(s.interstitial.showSeconds, 4.0);
    EXPECT_TRUE(s.interstitial.click);
    EXPECT_EQ(s.rewarded.show, simulation::AnswerMode::Silent);
    EXPECT_FALSE(s.rewarded.watchToEnd);
    // The text "soon" is not a number, so the banner keeps the default latency.
    EXPECT_DOUBLE_EQ(s.banner.latencySeconds, WebViewAdSettings{}.latencySeconds);
    EXPECT_FALSE(
        WebViewSettings::FromJson(nlohmann::json::parse(R"({"waitForPlayer": true})"), true).waitForPlayer);
    // Created only now, so the error for "soon" above cannot be mistaken for the one the array
    // section must log.
    engine::LogCapture log;
    WebViewSettings::FromJson(nlohmann::json::parse(R"({"interstitial": [1]})"));
    EXPECT_GE(log.Count(engine::LogType::Error), 1);
}

TEST_F(WebViewPluginTest, AnInterstitialIsShownAfterTheLatencyAndClosesByItselfWithItsClick) {
    // Changes the settings of the installed plugin, so they apply to the show that follows.
    WebViewPlugin::Configure([](WebViewSettings& s) { s.interstitial.click = true; });
    ShowInterstitial("ad-1");
    ASSERT_EQ(WebViewPlugin::Calls().Count("ShowInterstitial"), 1);
    EXPECT_EQ(WebViewPlugin::Calls().Calls()[0].args[1].AsString(), "/data/host.html");
    Run(0.3);
    EXPECT_TRUE(interstitialMessages.empty());  // never inside the call, not before the latency
    EXPECT_FALSE(WebViewPlugin::Showing());
    // Now 0.8 s in, past the latency of 0.5 s but well before the close at about 2.5 s.
    Run(0.5);
    EXPECT_EQ(interstitialMessages, std::vector<std::string>{"OnAdShown ad-1"});
    ASSERT_TRUE(WebViewPlugin::Showing());
    EXPECT_EQ(WebViewPlugin::Showing()->identifier, "ad-1");
    // A second full-screen promotion cannot show over the first.
    ShowInterstitial("ad-2");
    // Up to 2.8 s: "ad-2" is refused at about 1.3 s, while "ad-1" is still up, and "ad-1" then
    // reports its click before it is hidden.
    Run(2.0);
    EXPECT_EQ(interstitialMessages, (std::vector<std::string>{"OnAdShown ad-1", "OnAdFailedToShow ad-2",
                                                              "OnAdClicked ad-1", "OnAdHidden ad-1"}));
    EXPECT_FALSE(WebViewPlugin::Showing());
}

TEST_F(WebViewPluginTest, TheShowAnswerFollowsTheScript) {
    struct Case {
        simulation::AnswerMode mode;
        std::vector<std::string> expected;
    };
    for (const Case& c : {Case{simulation::AnswerMode::Fail, {"OnAdFailedToShow x"}},
                          Case{simulation::AnswerMode::Silent, {}}}) {
        SCOPED_TRACE(simulation::AnswerModeName(c.mode));
        interstitialMessages.clear();
        WebViewPlugin::Configure([&](WebViewSettings& s) { s.interstitial.show = c.mode; });
        ShowInterstitial("x");
        // Twice as long as the latency and the showing time together, so nothing can still be on
        // its way when the messages are compared.
        Run(5.0);
        EXPECT_EQ(interstitialMessages, c.expected);
    }
    // One argument where three are expected raises an exception instead of sending a failure
    // message.
    EXPECT_THROW(JavaBridge::CallStatic(WebViewPlugin::kInterstitialClass, "ShowInterstitial", {"x"}),
                 java::JavaException);
}

TEST_F(WebViewPluginTest, ARewardedPromotionCallsItsListenerOnThePluginsThread) {
    struct Case {
        bool watchToEnd;
        const char* hidden;
    };
    for (const Case& c : {Case{true, "r hidden true"}, Case{false, "r hidden false"}}) {
        SCOPED_TRACE(c.hidden);
        {
            // The listener writes from the plugin's thread, so clearing between the cases takes
            // the lock too.
            std::lock_guard lock(mutex);
            listened.clear();
        }
        WebViewPlugin::Configure([&](WebViewSettings& s) {
            s.rewarded.watchToEnd = c.watchToEnd;
            s.rewarded.click = true;
        });
        JavaBridge::CallStatic(WebViewPlugin::kRewardedClass, "ShowRewarded",
                               {"r", "/data/host.html", "{}", Listener()});
        EXPECT_TRUE(Listened().empty());
        // Longer than the 2.5 s a promotion takes from the call to its close.
        Run(3.0);
        const auto calls = Listened();
        ASSERT_EQ(calls.size(), 3u);
        // The third argument depends on the event: whether the show worked, nothing for a click,
        // and for hidden whether it was watched to the end.
        EXPECT_EQ(calls[0].text, "r shown true");
        EXPECT_EQ(calls[1].text, "r click ");
        EXPECT_EQ(calls[2].text, c.hidden);
        // Unlike the interstitial's messages, which are read from the receiving object, these
        // calls must not come from the test's thread.
        for (const auto& call : calls) EXPECT_NE(call.thread, std::this_thread::get_id());
    }
    WebViewPlugin::Configure([](WebViewSettings& s) { s.rewarded.show = simulation::AnswerMode::Fail; });
    JavaBridge::CallStatic(WebViewPlugin::kRewardedClass, "ShowRewarded", {"f", "/h", "{}", Listener()});
    Run(1.0);
    // The calls from the loop are still in the list, so only the last one is looked at.
    EXPECT_EQ(Listened().back().text, "f shown false");
    // A rewarded promotion needs a listener; null is refused in the call itself.
    EXPECT_THROW(
        JavaBridge::CallStatic(WebViewPlugin::kRewardedClass, "ShowRewarded", {"n", "/h", "{}", nullptr}),
        java::JavaException);
}

TEST_F(WebViewPluginTest, WaitingForThePlayerTheCloseDecidesTheReward) {
    WebViewPlugin::Configure([](WebViewSettings& s) { s.waitForPlayer = true; });
    JavaBridge::CallStatic(WebViewPlugin::kRewardedClass, "ShowRewarded", {"r", "/h", "{}", Listener()});
    // Five times the showing time: while waiting for the player the promotion must not close by
    // itself, so just the shown report has come.
    Run(10.0);
    ASSERT_TRUE(WebViewPlugin::Showing());
    EXPECT_EQ(Listened().size(), 1u);
    WebViewPlugin::PlayerClick();
    // The argument says whether the promotion was watched to the end, and it is what the hidden
    // report then carries.
    WebViewPlugin::PlayerClose(false);  // closed early
    // Shorter than the 0.5 s latency, so the reports of a player's actions are shown not to wait
    // for it.
    Run(0.2);
    const auto calls = Listened();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].text, "r click ");
    EXPECT_EQ(calls[2].text, "r hidden false");
    EXPECT_FALSE(WebViewPlugin::Showing());
}

TEST_F(WebViewPluginTest, OneBannerAtATimeAnotherOverridesItAndAnUnloadIsReported) {
    ShowBanner("b1");
    Run(1.0);
    EXPECT_EQ(bannerMessages, std::vector<std::string>{"OnBannerShown b1"});
    ASSERT_TRUE(WebViewPlugin::VisibleBanner());
    // Hiding takes effect at once and sends no message, as the full list below shows.
    JavaBridge::CallStatic(WebViewPlugin::kBannerClass, "HideBanner");
    EXPECT_FALSE(WebViewPlugin::VisibleBanner());
    ShowBanner("b1");  // the same banner again: shown, no override
    Run(1.0);
    // Replacing "b1" reports it as overridden first and only then "b2" as shown.
    ShowBanner("b2");
    Run(1.0);
    WebViewPlugin::PlayerClickBanner();
    JavaBridge::CallStatic(WebViewPlugin::kBannerClass, "UnloadBanner");
    // The banner is gone as soon as the call returns; its unloaded report comes with the frames
    // that follow.
    EXPECT_FALSE(WebViewPlugin::VisibleBanner());
    Run(1.0);
    // "b1" appears as shown twice because showing a hidden banner again is reported like the first
    // time.
    EXPECT_EQ(bannerMessages,
              (std::vector<std::string>{"OnBannerShown b1", "OnBannerShown b1", "OnBannerOverriden b1",
                                        "OnBannerShown b2", "OnBannerClicked b2", "OnBannerUnloaded b2"}));
    JavaBridge::CallStatic(WebViewPlugin::kBannerClass, "UnloadBanner");  // nothing loaded: no report
    Run(1.0);
    EXPECT_EQ(bannerMessages.size(), 6u);
    // The call without a loaded banner is still recorded, although it sent no message.
    EXPECT_EQ(WebViewPlugin::Calls().Count("UnloadBanner"), 2);

    WebViewPlugin::Configure([](WebViewSettings& s) { s.banner.show = simulation::AnswerMode::Fail; });
    ShowBanner("b3");
    Run(1.0);
    EXPECT_EQ(bannerMessages.back(), "OnBannerFailedToShow b3");
}

TEST_F(WebViewPluginTest, WithoutThePluginTheClassesAreMissing) {
    WebViewPlugin::Uninstall();
    // Uninstalling removes the Java class itself, so a call fails as it would for a class that was
    // never there.
    EXPECT_FALSE(JavaBridge::HasClass(WebViewPlugin::kInterstitialClass));
    EXPECT_THROW(ShowInterstitial("x"), java::JavaException);
}

}  // namespace
}  // namespace platform::webview
