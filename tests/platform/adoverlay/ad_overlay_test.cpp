// The ads as drawn in the desktop game: the full-screen panel of either kind answering through
// its plugin, the rewarded close that comes too early, and the banner strip.
#include "platform/adoverlay/ad_overlay.h"

#include <gtest/gtest.h>

#include <mutex>

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_test_driver.h"
#include "platform/admediation/mediation_sdk.h"
#include "platform/java/java_bridge.h"
#include "platform/webview/web_view_plugin.h"

namespace platform {
namespace {

using admediation::MediationSdk;
using engine::ui::UiTestDriver;
using webview::WebViewPlugin;

// The fixture drives both ad plugins, the mediation one and the web view one, with zero latency, a
// 3 s ad length and `waitForPlayer` set, so an ad stays up until a test clicks its close button.
// Tests show an ad through a plugin, step time with Frames() and then read or click the object
// tree that the overlay drew. The rewarded callbacks leave their names in `seen`, in order of
// arrival.
class AdOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Debug::SetEchoToStderr(false);
        engine::Screen::Set(1080, 1920);
        MediationSdk::Configure([](admediation::MediationSettings& s) {
            s.waitForPlayer = true;
            s.latencySeconds = 0;
            for (auto* kind : {&s.interstitial, &s.rewarded, &s.banner}) {
                kind->latencySeconds = 0;
                kind->showSeconds = 3.0;
                kind->networkName = "TestNetwork";
            }
            // Only the rewarded kind gets a creative name here; the banner test relies on the
            // default one.
            s.rewarded.creativeId = "video-7";
            s.rewarded.rewardDelaySeconds = 0;
        });
        webview::WebViewSettings web;
        web.waitForPlayer = true;
        for (auto* kind : {&web.interstitial, &web.rewarded, &web.banner}) {
            kind->latencySeconds = 0;
            kind->showSeconds = 3.0;
        }
        WebViewPlugin::Install(web);
        engine::ui::UiSystem::Get();
        engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
        overlay = AdOverlay::Install();
        auto& c = MediationSdk::Callbacks();
        subscriptions.push_back(c.RewardedClicked.Subscribe([this](auto&, auto&) { Note("clicked"); }));
        subscriptions.push_back(c.RewardedHidden.Subscribe([this](auto&, auto&) { Note("hidden"); }));
        subscriptions.push_back(c.RewardedReceivedReward.Subscribe([this](auto&, auto&) { Note("reward"); }));
        MediationSdk::InitializeSdk();
        Frames(0.1);
    }
    void TearDown() override {
        // Members are destroyed in reverse order, so `seen` and `mutex` would go before
        // `subscriptions`. Clearing here drops the handlers, which capture `this`, while what they
        // write to still exists.
        subscriptions.clear();
        engine::Debug::SetEchoToStderr(true);
    }
    void Note(const std::string& what) {
        std::lock_guard lock(mutex);
        seen.push_back(what);
    }
    // Returns a copy taken under the lock, so a test can compare it without holding the mutex.
    std::vector<std::string> Seen() {
        std::lock_guard lock(mutex);
        return seen;
    }
    // Waits for the web view plugin before each frame, so that an answer it still owes is there
    // when the frame runs. The closing frame of zero length handles what the last step caused
    // without moving the clock: Frames(0.2) runs two frames of 0.1 s and then one of 0 s.
    void Frames(double seconds) {
        for (double t = 0; t < seconds; t += 0.1) {
            WebViewPlugin::WaitUntilIdle();
            UiTestDriver::RunFrames(1, 0.1f);
        }
        WebViewPlugin::WaitUntilIdle();
        UiTestDriver::RunFrames(1, 0.f);
    }
    // A null root or a missing path reads as "(none)", so a panel that is not there fails the
    // comparison instead of crashing. An object that is found must carry a Text, as that is not
    // checked.
    std::string TextOf(engine::GameObject* root, const char* path) {
        engine::Transform* found = root ? root->transform().Find(path) : nullptr;
        return found ? found->gameObject().GetComponent<engine::ui::Text>()->GetText() : "(none)";
    }
    // Checks neither the root nor the path, so tests assert that the panel or strip exists before
    // they call this.
    engine::GameObject& Part(engine::GameObject* root, const char* path) {
        return root->transform().Find(path)->gameObject();
    }
    // The frames between loading and showing let the load finish first; the later 0.3 s let the
    // panel appear and already count towards the ad's 3 s.
    void ShowNetworkVideo() {
        MediationSdk::LoadRewardedAd("rv-unit");
        Frames(0.2);
        MediationSdk::ShowRewardedAd("rv-unit", "General");
        Frames(0.3);
    }

    // Declared first so that it is destroyed last, after the subscriptions made on its plugins.
    engine::Runtime runtime;
    AdOverlay* overlay = nullptr;
    std::vector<engine::Subscription> subscriptions;
    std::mutex mutex;
    std::vector<std::string> seen;
};

TEST_F(AdOverlayTest, ANetworkVideoNamesItsAdAndClosedAfterItsLengthEarnsTheReward) {
    EXPECT_EQ(overlay->FullScreen(), nullptr);
    ShowNetworkVideo();
    ASSERT_NE(overlay->FullScreen(), nullptr);
    EXPECT_EQ(TextOf(overlay->FullScreen(), "Title"), "Rewarded video");
    EXPECT_EQ(TextOf(overlay->FullScreen(), "Unit"), "Ad unit: rv-unit");
    EXPECT_EQ(TextOf(overlay->FullScreen(), "Network"), "Network: TestNetwork");
    EXPECT_EQ(TextOf(overlay->FullScreen(), "Creative"), "Creative: video-7");
    UiTestDriver::Click(Part(overlay->FullScreen(), "TapArea"));
    // With the 0.3 s already run this passes the 3 s length. The panel is still up afterwards, as
    // it waits for the player to close it.
    Frames(3.0);
    EXPECT_EQ(TextOf(overlay->FullScreen(), "Progress"), "Reward earned");
    UiTestDriver::Click(Part(overlay->FullScreen(), "CloseButton"));
    Frames(0.2);
    // The reward is reported after the ad is hidden, not at the moment it is earned.
    EXPECT_EQ(Seen(), (std::vector<std::string>{"clicked", "hidden", "reward"}));
    EXPECT_EQ(overlay->FullScreen(), nullptr);
}

TEST_F(AdOverlayTest, AVideoClosedBeforeItsEndEarnsNothing) {
    ShowNetworkVideo();
    ASSERT_NE(overlay->FullScreen(), nullptr);
    // At most 0.3 s of the 3 s has run, so the countdown in whole seconds still reads 3.
    EXPECT_EQ(TextOf(overlay->FullScreen(), "Progress"), "Reward in 3 s");
    UiTestDriver::Click(Part(overlay->FullScreen(), "CloseButton"));
    // A full second leaves room for a late reward to arrive, which would then show up after
    // "hidden".
    Frames(1.0);
    EXPECT_EQ(Seen(), std::vector<std::string>{"hidden"});
}

TEST_F(AdOverlayTest, ACrossPromotionAnswersThroughTheWebViewPluginAndClosedEarlyGrantsNothing) {
    std::vector<std::string> listened;
    auto listener = std::make_shared<java::JavaProxy>(WebViewPlugin::kListenerInterface);
    listener->On("OnAdEventReceived", [&](java::JavaArgs& args) -> java::JavaValue {
        std::lock_guard lock(mutex);
        // Joins the event name and its value with a space. A click has an empty value, which is
        // why "click " is expected below with its trailing space.
        listened.push_back(args[1].AsString() + " " + args[2].AsString());
        return {};
    });
    java::JavaBridge::CallStatic(
        WebViewPlugin::kRewardedClass, "ShowRewarded",
        {"promo-1", "/data/host.html", R"({"$asset_path_0$":"/data/c.mp4"})", listener});
    Frames(0.2);
    ASSERT_NE(overlay->FullScreen(), nullptr);
    EXPECT_EQ(TextOf(overlay->FullScreen(), "Title"), "Rewarded promotion");
    EXPECT_EQ(TextOf(overlay->FullScreen(), "Unit"), "Ad unit: promo-1");
    UiTestDriver::Click(Part(overlay->FullScreen(), "TapArea"));
    UiTestDriver::Click(Part(overlay->FullScreen(), "CloseButton"));
    Frames(0.2);
    // `listened` is a local, so Seen() cannot copy it; the test takes the same mutex as the
    // listener while it reads.
    std::lock_guard lock(mutex);
    // The value that comes with "hidden" is false because the promotion was closed about 0.2 s
    // into its 3 s.
    EXPECT_EQ(listened, (std::vector<std::string>{"shown true", "click ", "hidden false"}));
}

TEST_F(AdOverlayTest, BannersAreAStripAtTheBottomCentreAndAPromotionsTakesTaps) {
    MediationSdk::CreateBanner("banner-unit", admediation::BannerPosition::BottomCenter);
    MediationSdk::ShowBanner("banner-unit");
    Frames(0.2);
    ASSERT_NE(overlay->BannerStrip(), nullptr);
    // The label joins the network name from SetUp with the default creative name.
    EXPECT_EQ(TextOf(overlay->BannerStrip(), "Strip/Label"), "TestNetwork - simulated-creative");
    const auto centre = UiTestDriver::Centre(Part(overlay->BannerStrip(), "Strip"));
    // The screen is 1080 wide, so its middle is 540. Heights count from the bottom edge, so a
    // small y means the strip lies low.
    EXPECT_NEAR(centre.x, 540.f, 1.f);
    EXPECT_LT(centre.y, 200.f);
    MediationSdk::HideBanner("banner-unit");
    Frames(0.1);
    // The mediation banner has to be gone before the second half, so that the strip found there is
    // the promotion's.
    EXPECT_EQ(overlay->BannerStrip(), nullptr);

    std::vector<std::string> clicks;
    // The click comes back as a message to an object of this name, with the banner's id as its
    // text.
    auto* receiver = engine::GameObject::Create(WebViewPlugin::kBannerReceiver);
    struct Clicks : engine::Component {
        std::vector<std::string>* into = nullptr;
        void Awake() override {
            AddMessageHandler("OnBannerClicked", [this](const std::string& id) { into->push_back(id); });
        }
    };
    // The object is off while the component is added and comes back on once `into` is set, so the
    // handler cannot run with a null list.
    receiver->SetActive(false);
    receiver->AddComponent<Clicks>()->into = &clicks;
    receiver->SetActive(true);
    java::JavaBridge::CallStatic(WebViewPlugin::kBannerClass, "ShowBanner",
                                 {"b-1", "/data/banner.html", "{}"});
    Frames(0.2);
    ASSERT_NE(overlay->BannerStrip(), nullptr);
    UiTestDriver::Click(Part(overlay->BannerStrip(), "Strip"));
    Frames(0.2);
    EXPECT_EQ(clicks, std::vector<std::string>{"b-1"});
}

}  // namespace
}  // namespace platform
