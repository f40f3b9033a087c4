#include "game/progression/ad_manager.h"

#include "engine/audio/audio_listener.h"
#include "engine/core/main_thread_queue.h"
#include "engine/core/runtime.h"
#include "engine/core/singleton.h"
#include "engine/prefs/player_prefs.h"
#include "game/world/game_manager.h"
#include "sdk/tq_sdk.h"

engine::Ref<ADManager> ADManager::Instance;
bool ADManager::DebugActive = false;
bool ADManager::interstitialsActive = true;
bool ADManager::hasADShipEnteringNewZone = true;
bool ADManager::hasFirstADTrigger = true;
bool ADManager::hasTwoADTriggers = true;
bool ADManager::resetADTriggerLevel2 = false;
int ADManager::startingLevelForTwoADTriggers = 1;
bool ADManager::rateMeEnabled = true;
int ADManager::rateMeFirstShowIntervalValue = 8;
int ADManager::InterstitialIntervalMax = 1;
int ADManager::InterstitialInterval = 0;
int ADManager::FirstSessionInterstitialInterval = 0;

ADManager::~ADManager() = default;

void ADManager::Awake() {
  if (!engine::RegisterSingleton(Instance, this))
    return;
  engine::DontDestroyOnLoad(&gameObject());
}

void ADManager::Start() {
  using Quorvel::HyperCasual::TQSDK;
  TQSDK::StartTQSDK();
  engine::Ref<ADManager> self(this);
  auto closed = [self] {
    engine::MainThreadQueue::Main().Add([self] {
      if (!self)
        return;
      self->ADTimer = self->ADTimerMax;
      engine::AudioListener::SetPause(false);
      self->InterstitialShowing = false;
    });
  };
  closeSubscription = TQSDK::InterstitialCloseEvent.Subscribe(closed);
  failSubscription = TQSDK::InterstitialFailEvent.Subscribe(closed);
}

void ADManager::OnDestroy() { engine::ReleaseSingleton(Instance, this); }

bool ADManager::OnInterstitialTrigger(const std::string &location) {
  using Quorvel::HyperCasual::TQSDK;
  if (!TQSDK::IsInterstitialReady(location))
    return false;
  --FirstSessionInterstitialInterval;
  --InterstitialInterval;
  engine::PlayerPrefs::SetInt("InterstitialInterval", InterstitialInterval);
  if (!interstitialsActive)
    return false;
  const bool timerReady =
      FirstSessionInterstitialInterval <= 0 && ADTimer <= 0.f;
  const bool intervalReady =
      FirstSessionInterstitialInterval <= 0 && InterstitialInterval <= 0;
  const bool ready = DisplayType == InterstitialDisplayType::Timer ? timerReady
                     : DisplayType == InterstitialDisplayType::Interval
                         ? intervalReady
                         : timerReady && intervalReady;
  if (!ready)
    return false;
  if (GameManager::UnadjustedGlobalLevelOn < 1 || ignoreNextInterstitial) {
    ignoreNextInterstitial = false;
    return false;
  }
  if (!TQSDK::IsInterstitialReady(location))
    return false;
  ADTimer = ADTimerMax;
  OnADOpened.Invoke();
  InterstitialShowing = true;
  engine::AudioListener::SetPause(true);
  TQSDK::ShowInterstitial(location);
  return true;
}
