// The boot loader and the load screen: the load progress from the remote-configuration wait, the
// privacy-policy consent and the scene load; the bar's bounded speed; the end of loading raised
// once; the load screen staying up until the grass can be drawn; a second boot in the process.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/core/runtime.h"
#include "engine/ui/image.h"
#include "engine/ui/scrollbar.h"
#include "game/screens/load_screen_control.h"
#include "tests/game/world/world_test_support.h"

namespace world_testing {
namespace {

using Quorvel::HyperCasual::FirebaseRemoteConfig;

// Runs the loader from a boot scene at index 0 into a game scene at index 1 that holds just a
// GameManager. Each test chooses the network, the consent and the scene's load speed before
// calling Boot.
class BootTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The builder runs each time the scene is loaded, so a restart builds a new loader and
        // load screen and points the fixture's fields at them.
        runtime->Scenes().RegisterScene("boot", 0, [this](engine::Scene& scene) { BuildBoot(scene); });
        runtime->Scenes().RegisterScene("scene", 1, [](engine::Scene& scene) {
            engine::GameObject::Create("GameManager", &scene)->AddComponent<GameManager>();
        });
        // The template moves its own root out of the loaded scene, so it outlives scene changes
        // and a second copy would show up in a count.
        engine::Templates::Register("Persistent",
                                    [](engine::GameObject& root) { engine::DontDestroyOnLoad(&root); });
        finished = 0;
    }
    void TearDown() override {
        // Reachability is global to the process; without this an offline test would change the
        // ones that run after it.
        engine::Application::SetInternetReachability(
            engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        WorldTest::TearDown();
    }

    void BuildBoot(engine::Scene& scene) {
        auto* loader =
            engine::GameObject::Create("SceneLoadManager", &scene)->AddComponent<SceneLoadManager>();
        loader->singleLoadSceneObjects = {"Persistent"};
        finishedSubscription = loader->OnFinishedLoading.Subscribe([this] {
            ++finished;
            // Sampled inside the event, because a check made after it could not tell whether the
            // game scene was already there when it was raised.
            gameExistedAtFinish = static_cast<bool>(GameManager::Instance);
        });
        auto* screen = engine::GameObject::Create("LoadScreen", &scene);
        auto* control = screen->AddComponent<LoadScreenControl>();
        auto* fill = engine::GameObject::Create("Fill", &scene);
        fill->transform().SetParent(&screen->transform());
        control->grassFillImage = fill->AddComponent<engine::ui::Image>();
        auto* bar = engine::GameObject::Create("Bar", &scene);
        bar->transform().SetParent(&screen->transform());
        control->scrollBar = bar->AddComponent<engine::ui::Scrollbar>();
        screenControl = control;
    }

    // Opens the boot scene and runs until the game scene's load has been started.
    void Boot() {
        runtime->Scenes().LoadScene(0);
        // The loader appears some frames after the load is asked for, so both its existence and
        // its flag are checked, for at most ten frames. A failed ASSERT leaves just this function
        // and the calling test goes on.
        for (int i = 0; i < 10 && !(Loader() && Loader()->HasInitialized); ++i) Step();
        ASSERT_TRUE(Loader() && Loader()->HasInitialized);
    }
    // Holds the game scene's load at 0.9.
    void HoldSceneAtNinetyPercent() { Loader()->CurrentLoad()->SetAllowSceneActivation(false); }

    // Null once loading has finished and the loader is gone, so the two progress helpers below may
    // be used just while it lives.
    static SceneLoadManager* Loader() { return SceneLoadManager::Instance.Get(); }
    static float Progress() { return Loader()->currentTotalLoadProgress; }
    static float SceneProgress() { return Loader()->CurrentLoad()->Progress(); }

    int finished = 0;
    bool gameExistedAtFinish = false;
    engine::Subscription finishedSubscription;
    // A Ref reads as false after its object is destroyed, which lets tests ask whether the load
    // screen still exists.
    engine::Ref<LoadScreenControl> screenControl;
};

TEST_F(BootTest, OfflineWithConsentTheBarFollowsTheSceneLoadFromTheFirstFrame) {
    engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    StartFrameworkGranted();
    runtime->Scenes().SetLoadFrames(9);  // the scene's progress rises by 0.1 a frame
    Boot();
    EXPECT_EQ(Loader()->RemoteConfigWaitLeft(), 0.f);
    bool sawHalf = false;
    for (int i = 0; i < 8; ++i) {
        Step();
        // The total is the seconds waited, at most 4, plus the scene's progress, divided by 5.
        // Offline the wait counts as all 4, so a scene at 0.5 gives 4.5 / 5 = 0.9.
        ASSERT_NEAR(Progress(), (4.f + SceneProgress()) / 5.f, 1e-6f);
        if (std::abs(SceneProgress() - 0.5f) < 1e-6f) {
            sawHalf = true;
            EXPECT_NEAR(Progress(), 0.9f, 1e-6f);
        }
    }
    // Guards the check inside the loop, which would otherwise be skipped silently if no frame
    // landed on 0.5.
    EXPECT_TRUE(sawHalf);
}

TEST_F(BootTest, RemoteValuesReadAfterOneAndAHalfSecondsEndTheWaitAtOnce) {
    // The fetch never answers, so the values count as read only when the test says so.
    platform::remoteconfig::RemoteConfigPlugin::Configure(
        [](auto& s, auto&) { s.fetch = platform::simulation::AnswerMode::Silent; });
    StartFrameworkGranted();
    ADManager& ads = MakeAdManager();
    Boot();
    HoldSceneAtNinetyPercent();
    Steps(12);  // 1.5 s of the wait's 4
    EXPECT_NEAR(SceneProgress(), 0.9f, 1e-6f);
    // 2.4 / 5 = 0.48; ending the wait then lifts the total to 0.98 within a single step.
    EXPECT_NEAR(Progress(), (1.5f + 0.9f) / 5.f, 1e-6f);
    FirebaseRemoteConfig::SetFirebaseConfigInitialized(true);
    ads.HasReceivedCallback = true;
    Step();
    EXPECT_EQ(Loader()->RemoteConfigWaitLeft(), 0.f);
    EXPECT_NEAR(Progress(), 0.98f, 1e-6f);
}

TEST_F(BootTest, RemoteConfigurationThatNeverArrivesEndsTheWaitAfterFourSeconds) {
    StartFrameworkGranted();
    Boot();
    HoldSceneAtNinetyPercent();
    // 31 steps of 0.125 s are 3.875 s, giving (3.875 + 0.9) / 5 = 0.955. The two further steps
    // reach 4.125 s and pass the limit.
    Steps(31);
    EXPECT_LT(Progress(), 0.98f);
    Steps(2);
    EXPECT_NEAR(Progress(), 0.98f, 1e-6f);
}

TEST_F(BootTest, ConsentGivenOnlyAtTenSecondsCountsTheWaitAsExactlyFour) {
    sdk_testing::FakeConsentService& service = StartFramework();
    Boot();
    HoldSceneAtNinetyPercent();
    Steps(80);  // 10 s: nothing is computed without the consent
    EXPECT_EQ(Progress(), 0.f);
    EXPECT_EQ(screenControl->CurrentDisplayProgress(), 0.f);
    service.Decide(sdk_testing::ConsentType::PrivacyPolicy, sdk_testing::ConsentStatus::Granted);
    Step();
    // The ten seconds spent without consent are capped at the wait's 4; uncapped, the total would
    // be 10.9 / 5 = 2.18.
    EXPECT_NEAR(Progress(), (4.f + 0.9f) / 5.f, 1e-6f);
}

TEST_F(BootTest, TheBarTakesHalfASecondFromEmptyToFullAndFinishesOnce) {
    engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    StartFrameworkGranted();
    Boot();
    std::vector<float> shown;
    while (finished == 0 && shown.size() < 20) {
        Step();
        // Frames in which the bar has not moved are left out, so the list starts with its first
        // step however long the load took to begin. The Ref is tested first because the screen may
        // be gone.
        if (screenControl && screenControl->CurrentDisplayProgress() > 0.f)
            shown.push_back(screenControl->CurrentDisplayProgress());
    }
    // The bar gains at most 2 a second, which is 0.25 in a 0.125 s frame: four frames, or half a
    // second, from empty to full.
    EXPECT_THAT(shown, ::testing::ElementsAre(0.25f, 0.5f, 0.75f, 1.f));
    // The grass image runs opposite to the scroll bar: it is used up at 0 when the bar stands at
    // 1.
    EXPECT_EQ(screenControl->grassFillImage->FillAmount(), 0.f);
    EXPECT_EQ(screenControl->scrollBar->Value(), 1.f);
    EXPECT_TRUE(gameExistedAtFinish);
    // Long enough for a second raising of the event to show, and for the boot scene and its loader
    // to be unloaded.
    Steps(20);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(Loader(), nullptr);
    EXPECT_EQ(runtime->Scenes().GetSceneByBuildIndex(0), nullptr);
    int loaded = 0;
    for (const auto& m : log.Messages()) loaded += m.text == "Environment Loaded!";
    EXPECT_EQ(loaded, 1);
}

TEST_F(BootTest, TheLoadScreenOutlivesTheBootSceneUntilTheGrassCanBeDrawn) {
    engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    StartFrameworkGranted();
    Boot();
    Steps(20);
    ASSERT_EQ(finished, 1);
    ASSERT_TRUE(screenControl);
    // The screen has moved into the game's scene, so unloading the boot scene does not take it
    // along.
    EXPECT_EQ(screenControl->gameObject().scene(), GameManager::Instance->gameObject().scene());
    EXPECT_FALSE(log.Contains("Load Screen Destroyed"));
    // Until now no grass renderer existed; adding one is what lets the load screen go.
    engine::GameObject::Create("Island")->AddComponent<InstancedIndirectGrassRenderer>();
    Steps(2);
    EXPECT_TRUE(log.Contains("Load Screen Destroyed"));
    EXPECT_FALSE(screenControl);
}

TEST_F(BootTest, ASecondBootInTheProcessMakesNoPersistentObjectsAgainAndDoesNotWait) {
    StartFrameworkGranted();
    Boot();
    EXPECT_EQ(Loader()->RemoteConfigWaitLeft(), SceneLoadManager::kRemoteConfigWait);  // the first boot waits
    Loader()->RestartLevel();
    for (int i = 0; i < 10; ++i) {
        Step();
        // The loader can be null between the two scenes, so it is looked up anew each frame. Ten
        // frames are 1.25 s, less than the wait of 4, so a wait at zero here was skipped and did
        // not run out.
        if (Loader() && Loader()->HasInitialized && Loader()->RemoteConfigWaitLeft() <= 0.f) break;
    }
    ASSERT_NE(Loader(), nullptr);
    EXPECT_LE(Loader()->RemoteConfigWaitLeft(), 0.f);
    int persistent = 0;
    for (engine::GameObject* root : runtime->Scenes().PersistentScene().GetRootGameObjects())
        persistent += root->GetName() == "Persistent";
    EXPECT_EQ(persistent, 1);
}

TEST_F(BootTest, ASecondLoaderInTheSceneDestroysItself) {
    StartFrameworkGranted();
    Boot();
    auto* second = engine::GameObject::Create("Second")->AddComponent<SceneLoadManager>();
    // Taken before the step, since the raw pointer dangles once the second loader has destroyed
    // itself. The Ref is to the object, so the test shows that the whole object goes and not just
    // the component.
    engine::Ref<engine::GameObject> secondObject(&second->gameObject());
    Step();
    EXPECT_TRUE(log.Contains("Tried to create a second instance of this singleton!"));
    EXPECT_FALSE(secondObject);
    EXPECT_NE(Loader(), nullptr);
}

}  // namespace
}  // namespace world_testing
