#pragma once
// The top bar, the screen layer over every other screen: the cash and gem counters, the level
// label, the sound, music and haptic switches, the targets flying icons home to, and the
// confirm/cancel dialog. It is also where payouts turn into money: SpawnCurrency splits a payout
// into flying icons that credit the wallet as they land, and OnDepositedGrassRoll batches the
// rolls of a sale so that cash is paid in a few lumps (the first fifth of a sale never pays by
// itself; the last roll always pays what is held).
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/localization.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

class Coin;
class SimpleMessagingSystemController;

class ConstantCanvas : public engine::Component {
public:
    static constexpr int kMaxIconsPerPayout = 20;

    // Authored.
    engine::Ref<engine::ui::Text> cashText, coinText, levelText;  // coinText: the gem counter
    // The word before the level number; when the tables have no text for it, levelWord shows.
    std::unique_ptr<engine::LocalizedString> levelStringReference;
    std::string levelWord = "Level";
    engine::Ref<engine::GameObject> coinTargetTransform, gemTargetTransform;
    engine::Ref<engine::ui::Toggle> hapticToggle, volumeToggle, musicToggle;
    engine::Ref<engine::ui::Image> hapticOnImage, hapticOffImage;
    engine::Ref<engine::ui::Image> volumeOnImage, volumeOffImage;
    engine::Ref<engine::ui::Image> musicOnImage, musicOffImage;

    ~ConstantCanvas() override;
    void Start() override;

    engine::GameObject* CoinTargetTransform() const { return coinTargetTransform.Get(); }
    engine::GameObject* GemTargetTransform() const { return gemTargetTransform.Get(); }
    // Found at start among the children, inactive ones included.
    ::SimpleMessagingSystemController* SimpleMessagingSystemController() const {
        return simpleMessagingSystemController.Get();
    }

    void UpdateCash(float value);
    void UpdateGem(float value);
    // "{level word} {level + 1}".
    void UpdateLevel(int level);
    void OnLocalizationChanged(const std::string& text);
    std::string LevelWord() const;

    void RefreshHapticToggle();
    void RefreshVolumeToggle();
    void RefreshMusicToggle();
    void OnHapticToggleChanged(bool status);
    void OnVolumeToggleChanged(bool status);
    void OnMusicToggleChanged(bool status);

    // The rewarded currency button's reward: 10 gems from the screen centre.
    void OnRewardedCurrencyCompleted();

    // Splits the payout into at most 20 icons (one per 2 units unless overridden) taken from the
    // pool "CashObject" at `position` (screen pixels) and parented here; with `giveSpeed` they
    // fly at once. The last icon carries the remainder. The medium haptic plays even when
    // nothing spawns.
    std::vector<engine::Ref<Coin>> SpawnCurrency(float totalPayout, const engine::Vector3& position,
                                                 const std::string& analyticsString,
                                                 int overrideNumCoins = -1, bool giveSpeed = true,
                                                 bool isGem = false);

    // A roll at `percent` of its sale (its index / the sale's size) worth `value`: whether to
    // pay now, and the held amount to pay.
    std::pair<bool, float> OnDepositedGrassRoll(float percent, float value);

    float TotalHeldValue() const { return totalHeldValue; }
    double LastPayoutTime() const { return lastPayoutTime; }

    // Half the screen's width and height, in whole pixels.
    static engine::Vector3 ScreenCentre();

private:
    static void ShowSwitch(engine::ui::Toggle* toggle, engine::ui::Image* onImage,
                           engine::ui::Image* offImage, bool on);

    engine::Ref<::SimpleMessagingSystemController> simpleMessagingSystemController;
    double lastPayoutTime = -1.0;
    float totalHeldValue = 0.f;
    std::vector<engine::Subscription> subscriptions;
};
