#pragma once
// The game's ad manager (proposed members for the level flow, the ship and the
// boot loader). One object for the whole process, created with the boot scene's
// persistent objects.
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

class ADManager : public engine::Component {
public:
  enum class InterstitialDisplayType { Timer = 0, Interval = 1, Both = 2 };

  static engine::Ref<ADManager> Instance;

  // On when the remote "TESTER_GUI_ON" equals the app's version text; shows the
  // tester tools.
  static bool DebugActive;
  // Remote switches and numbers read by the level flow.
  static bool interstitialsActive;
  static bool hasADShipEnteringNewZone;
  static bool hasFirstADTrigger;
  static bool hasTwoADTriggers;
  static bool resetADTriggerLevel2;
  static int startingLevelForTwoADTriggers;
  static bool rateMeEnabled;
  static int rateMeFirstShowIntervalValue;
  static int InterstitialIntervalMax;
  static int InterstitialInterval;
  static int FirstSessionInterstitialInterval;

  bool InterstitialShowing = false;
  bool RewardedVideoShowing = false;
  bool ignoreNextInterstitial = false;
  // The remote values have been read.
  bool HasReceivedCallback = false;
  InterstitialDisplayType DisplayType = InterstitialDisplayType::Timer;
  float ADTimerMax = 130.f;
  float ADTimer = 130.f;

  engine::Event<> OnADOpened;

  ~ADManager() override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  bool FullScreenADShowing() const {
    return InterstitialShowing || RewardedVideoShowing;
  }
  // Counts the pacing down and shows an interstitial when pacing allows; true
  // when shown.
  bool OnInterstitialTrigger(const std::string &location);
  void ResetADTriggerTimer() { ADTimer = ADTimerMax; }

private:
  engine::Subscription closeSubscription;
  engine::Subscription failSubscription;
};
