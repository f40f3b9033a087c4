// The level flow's once-per-install store-review prompt and the gift of a won skin.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "engine/prefs/player_prefs.h"
#include "engine/render/camera.h"
#include "game/progression/review_utility.h"
#include "game/screens/present_controller.h"
#include "game/screens/present_unlock_canvas.h"
#include "game/screens/ui_canvas_manager.h"
#include "platform/remoteconfig/remote_config_plugin.h"
#include "platform/storereview/review_manager.h"
#include "tests/game/world/world_test_support.h"

namespace world_testing {
namespace {

using engine::PlayerPrefs;
using platform::storereview::ReviewManager;

// Fixture for the store-review prompt. SetUp starts the framework with remote rules and waits
// until the ad manager has read them. A test then sets the number of levels played, triggers the
// popups and looks at three traces: the calls to the review manager, the stored flags and the
// component added to the game manager's object.
class RateMeTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        auto settings = ReviewManager::Settings();
        // With no latency the store answers within the few steps that EnterWith runs.
        settings.latencySeconds = 0.0;
        ReviewManager::Configure(settings);
        // The remote rules: ask at the eighth level played.
        platform::remoteconfig::RemoteConfigPlugin::Configure([](auto&, auto& values) {
            values = {{"rate_enabled", "true"}, {"rate_first_show_interval", "8"}};
        });
        StartFrameworkGranted();
        ads = &MakeAdManager();
        game = &MakeGameManager();
        // Waits up to five seconds. Throwing stops the test here, since its results would
        // otherwise rest on whatever rules were in place before the remote ones arrived.
        if (!RunUntil([this] { return ads->HasReceivedCallback; }, 5.0))
            throw std::logic_error("the ad manager did not read the remote values");
    }
    // The ship starts entering an island with this many levels played.
    void EnterWith(int played) {
        // The counter has to be stored before TriggerPopups, which decides by it. The steps
        // afterwards give the flow time to reach the prompt or to drop it.
        GameManager::SetLevelPlayedCounter(played);
        game->TriggerPopups();
        Steps(6);
    }
    static int Requests() { return ReviewManager::Calls().Count("RequestReviewFlow"); }
    // The prompt leaves a ReviewUtility on the game manager's object. It stays there once added,
    // so this tells whether the prompt has ever run in this test, not whether it is running now.
    bool Asked() const { return game->gameObject().GetComponent<ReviewUtility>() != nullptr; }

    ADManager* ads = nullptr;
    GameManager* game = nullptr;
};

TEST_F(RateMeTest, TheStoreIsAskedOnlyAtTheRemoteIntervalAndThenNeverAgain) {
    ASSERT_TRUE(ADManager::rateMeEnabled);
    ASSERT_EQ(ADManager::rateMeFirstShowIntervalValue, 8);
    // The counter has to equal the interval. Going past it is not enough: 9 asks nothing although
    // it is above 8.
    for (int played : {0, 7, 9}) {
        EnterWith(played);
        EXPECT_FALSE(Asked()) << played;
        EXPECT_FALSE(PlayerPrefs::HasKey("DidRate")) << played;
        EXPECT_FALSE(PlayerPrefs::HasKey("AskedForRating")) << played;
    }
    EXPECT_EQ(Requests(), 0);

    EnterWith(8);
    EXPECT_TRUE(Asked());
    EXPECT_EQ(PlayerPrefs::GetInt("DidRate", 0), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("AskedForRating", 0), 1);
    EXPECT_EQ(Requests(), 1);
    EXPECT_EQ(ReviewManager::CardsShown(), 1);

    // Once per install: the same counter in a later session asks nothing.
    GameManager::ForgetCachedCounters();
    // Forgetting the cached counters leaves the stored flags in place, and those are what stop the
    // second prompt. Asked() is still true from the first time, so the number of requests is
    // checked instead.
    EnterWith(8);
    EXPECT_EQ(Requests(), 1);
}

TEST_F(RateMeTest, TheRemoteSwitchAndEitherStoredFlagKeepThePromptAway) {
    struct Case {
        const char* name;
        bool enabled;
        const char* storedKey;
    };
    // Each row breaks one condition and leaves the others met, so the reason for a refusal is
    // clear.
    const Case cases[] = {
        {"switched off", false, nullptr},
        {"already rated", true, "DidRate"},
        {"already asked", true, "AskedForRating"},
    };
    // Overwrites the 8 from the remote rules. Each row then enters with 4 levels played, which
    // would otherwise bring up the prompt.
    ADManager::rateMeFirstShowIntervalValue = 4;
    for (const Case& c : cases) {
        // Removes the flag left by the row before. It has to come before the new flag is set and
        // before EnterWith stores its counter, or it would wipe those too.
        PlayerPrefs::DeleteAll();
        ADManager::rateMeEnabled = c.enabled;
        if (c.storedKey) PlayerPrefs::SetInt(c.storedKey, 1);
        EnterWith(4);
        EXPECT_EQ(Requests(), 0) << c.name;
        EXPECT_FALSE(Asked()) << c.name;
    }
}

TEST_F(RateMeTest, ThePromptWaitsForTheInterstitialToClose) {
    ADManager::rateMeFirstShowIntervalValue = 5;
    // Six steps pass with the ad open and nothing is asked or stored. After it closes, more steps
    // are enough without a second TriggerPopups, so the first call has to stay waiting in the
    // meantime.
    ads->InterstitialShowing = true;
    EnterWith(5);
    EXPECT_FALSE(Asked());
    EXPECT_FALSE(PlayerPrefs::HasKey("AskedForRating"));
    ads->InterstitialShowing = false;
    Steps(6);
    EXPECT_TRUE(Asked());
    EXPECT_EQ(Requests(), 1);
}

TEST_F(RateMeTest, WithoutAnAdManagerNobodyIsAsked) {
    ADManager::rateMeFirstShowIntervalValue = 8;
    // The rules are static and outlive the object, so the interval still matches. It is the
    // missing ad manager that stops the prompt.
    engine::DestroyImmediate(&ads->gameObject());
    EnterWith(8);
    EXPECT_FALSE(Asked());
    EXPECT_EQ(Requests(), 0);
}

// Fixture for the gift of a won skin. It registers a gift template, names it on the game manager,
// and sets up a main camera and a closed gift screen. ActivateSkinUnlock then has to open the
// screen, create the gift from the template and put the gift's camera on the main camera's stack.
class SkinUnlockTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        StartFrameworkGranted();
        game = &MakeGameManager();
        // The gift: a box below a root, with the box's own overlay camera.
        engine::Templates::Register("Gift", [](engine::GameObject& root) {
            auto* box = engine::GameObject::Create("GiftBox");
            box->transform().SetParent(&root.transform());
            auto* camera = engine::GameObject::Create("GiftCamera")->AddComponent<engine::Camera>();
            camera->renderType = engine::CameraRenderType::Overlay;
            camera->transform().SetParent(&box->transform());
            box->AddComponent<PresentController>()->camStack = camera;
        });
        // Must be the name the template is registered under, since the gift is created by name.
        game->presentObject = "Gift";
        auto* cameraObject = engine::GameObject::Create("Main Camera");
        cameraObject->SetTag("MainCamera");
        mainCamera = cameraObject->AddComponent<engine::Camera>();
        screen = engine::GameObject::Create("PresentUnlockCanvas")->AddComponent<PresentUnlockCanvas>();
        engine::GameObject::Create("UICanvasManager")->AddComponent<UICanvasManager>()->allCanvases = {
            screen};
        // The screen is registered first and then switched off, so finding it active later shows
        // that the unlock opened it.
        screen->gameObject().SetActive(false);
        Step();
    }

    GameManager* game = nullptr;
    engine::Camera* mainCamera = nullptr;
    PresentUnlockCanvas* screen = nullptr;
};

TEST_F(SkinUnlockTest, TheGiftScreenShowsTheWonSkinsBoxOverTheMainCamera) {
    auto skin = std::make_shared<Skin>();
    skin->skinTag = "Crown";
    game->ActivateSkinUnlock(skin);
    Step();

    EXPECT_TRUE(screen->gameObject().ActiveSelf());
    PresentController* present = screen->Present.Get();
    ASSERT_NE(present, nullptr);
    EXPECT_EQ(present->ThisSkin(), skin);
    // The controller sits on the box, one level below the root. The root carries the template's
    // name and is what has to go when the screen closes.
    EXPECT_EQ(present->transform().Root().gameObject().GetName(), "Gift");
    ASSERT_EQ(mainCamera->cameraStack.size(), 1u);
    EXPECT_EQ(mainCamera->cameraStack[0].Get(), present->CamStack());

    // Closing the screen takes the whole gift with it, and its camera drops out of the stack.
    screen->Deactivate();
    // The gift is looked for after a step, which gives its destruction time to be carried out.
    Step();
    EXPECT_FALSE(engine::GameObject::Find("Gift"));
    // The entry is still in the stack, but its reference turns empty once the camera is destroyed.
    // Code that walks the stack has to check each entry.
    EXPECT_FALSE(mainCamera->cameraStack[0]);
}

TEST_F(SkinUnlockTest, NothingIsShownWithoutASkinOrWithoutTheScreen) {
    // Has to be created before the calls whose errors it counts.
    engine::LogCapture log;
    game->ActivateSkinUnlock(nullptr);
    Step();
    EXPECT_FALSE(screen->gameObject().ActiveSelf());
    EXPECT_FALSE(engine::GameObject::Find("Gift"));

    // The screen object still exists, but without the manager it cannot be found. No gift may be
    // created then, as nothing would show it or take it away.
    engine::DestroyImmediate(&UICanvasManager::Instance()->gameObject());
    game->ActivateSkinUnlock(std::make_shared<Skin>());
    Step();
    EXPECT_FALSE(engine::GameObject::Find("Gift"));
    EXPECT_TRUE(mainCamera->cameraStack.empty());
    // One error for the missing skin and one for the missing screen.
    EXPECT_EQ(log.Count(engine::LogType::Error), 2);
}

}  // namespace
}  // namespace world_testing
