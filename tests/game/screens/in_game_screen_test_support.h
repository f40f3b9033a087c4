#pragma once
// The in-game screen's tests run over the SDK test phone, so that interstitial asks and rewarded
// videos go through the real ad manager and facade with a scripted network provider. The screen
// is assembled here from bare widgets (not the built template) so each test sees only the parts
// it names; animators run, and statics go back to a fresh process.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <initializer_list>
#include <memory>
#include <stdexcept>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/anim/animator_system.h"
#include "engine/audio/audio_listener.h"
#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "game/progression/ad_manager.h"
#include "game/progression/currency_manager.h"
#include "game/screens/in_game_canvas.h"
#include "game/screens/ui_canvas_manager.h"
#include "game/world/game_manager.h"
#include "game/world/game_save_manager.h"
#include "game/world/scene_load_manager.h"
#include "game/world/shredder_dropoff.h"
#include "platform/gameanalytics/game_analytics_sdk.h"
#include "tests/sdk/sdk_test_support.h"

namespace screen_testing {

// A controller with these bools and triggers and one state.
inline std::shared_ptr<const engine::RuntimeAnimatorController> Parameters(
    std::initializer_list<const char*> bools, std::initializer_list<const char*> triggers = {}) {
    auto c = std::make_shared<engine::RuntimeAnimatorController>("Widget");
    for (const char* n : bools) c->AddParameter(n, engine::AnimatorControllerParameterType::Bool);
    for (const char* n : triggers) c->AddParameter(n, engine::AnimatorControllerParameterType::Trigger);
    c->AddState("Idle", 1.f, true);
    return c;
}

inline engine::Animator* MakeAnimator(const char* name, std::initializer_list<const char*> bools,
                                      std::initializer_list<const char*> triggers = {},
                                      engine::GameObject* parent = nullptr) {
    auto* object = engine::GameObject::Create(name);
    if (parent) object->transform().SetParent(&parent->transform(), false);
    return object->AddComponent<engine::Animator>(Parameters(bools, triggers));
}

class InGameScreenTest : public sdk_testing::SdkTest {
protected:
    void SetUp() override {
        SdkTest::SetUp();
        engine::AnimatorSystem::Install();
        UseScriptedProvider();
    }
    void TearDown() override {
        engine::AudioListener::SetPause(false);
        engine::Application::SetInternetReachability(
            engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        SdkTest::TearDown();
    }

    // The registry with the in-game screen; its fields are filled by the test.
    InGameCanvas& MakeScreen() {
        auto* registryObject = engine::GameObject::Create("UICanvasManager");
        registry = registryObject->AddComponent<UICanvasManager>();
        auto* object = engine::GameObject::Create("InGameCanvas");
        screen = object->AddComponent<InGameCanvas>();
        registry->allCanvases.emplace_back(screen);
        return *screen;
    }

    CurrencyManager& MakeWallet(float cash) {
        wallet = engine::GameObject::Create("Wallet")->AddComponent<CurrencyManager>();
        wallet->SetCashValue(cash, false);
        return *wallet;
    }

    // The ad manager started over the facade with the remote values `values`, interstitials and
    // videos ready as the provider says, past the first island.
    ADManager& StartAds(const nlohmann::json& values = nlohmann::json::object()) {
        StartFrameworkGranted();
        Quorvel::HyperCasual::TQSDK::StartTQSDK();
        if (!RunUntil([] { return Quorvel::HyperCasual::FirebaseRemoteConfig::FirebaseConfigReady(); }, 3.0))
            throw std::logic_error("remote configuration did not fetch");
        engine::SendMessage(Quorvel::HyperCasual::FirebaseRemoteConfig::kObjectName, "ConfigJsonReceiver",
                            values.dump());
        Step();
        ads = engine::GameObject::Create("ADManager")->AddComponent<ADManager>();
        if (!RunUntil(
                [this] {
                    return ads->HasReceivedCallback && provider &&
                           Quorvel::HyperCasual::TQSDK::InitializationComplete();
                },
                5.0))
            throw std::logic_error("the ads did not start");
        GameManager::UnadjustedGlobalLevelOn = 1;
        return *ads;
    }

    // Interstitial asks that reached the pacing (each counts the interval counter down).
    int InterstitialAsks() const { return intervalAtStart - ADManager::InterstitialInterval; }
    void CountInterstitialAsks() {
        provider->interstitialReady = true;
        intervalAtStart = ADManager::InterstitialInterval;
    }

    UICanvasManager* registry = nullptr;
    InGameCanvas* screen = nullptr;
    CurrencyManager* wallet = nullptr;
    ADManager* ads = nullptr;
    int intervalAtStart = 0;
};

}  // namespace screen_testing
