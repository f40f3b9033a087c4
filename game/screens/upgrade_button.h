#pragma once
// One row of an upgrade panel: the title with the stat's value, "level/max", the level ticks and
// fill, the price, and a buy button that turns into a rewarded-video button while the player
// cannot pay. The blade's row under the in-game screen's blade-too-weak warning is one too.
//
// A row priced in gems compares the price with the gems and follows their changes (a row priced
// in cash, the cash), so the buy button shows exactly when the press can pay. Its localized texts
// are followed while it is enabled, and again after every enabling: a panel closed and opened
// again still follows a change of language.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/localization.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

class RewardedADButton;
class UpgradeInformation;

class UpgradeButton : public engine::Component {
public:
    static constexpr int kLevelsPerGroup = 5;

    // Authored.
    std::shared_ptr<UpgradeInformation> upgrade;
    bool usePlayerPowerUpgrade = false;                    // the mower's blade upgrade in place of `upgrade`
    std::unique_ptr<engine::LocalizedString> titleString;  // none: `startingTitle` as authored
    std::string startingTitle;
    std::unique_ptr<engine::LocalizedString> maxString;
    engine::Ref<engine::ui::Text> titleText;
    engine::Ref<engine::ui::Text> levelText;
    engine::Ref<engine::ui::Text> costText;
    engine::Ref<engine::ui::Image> fillImage;
    std::string fillIndicatorLine;  // template of one tick (an Image)
    engine::Ref<engine::GameObject> fillIndicatorLayoutGroup;
    engine::Color fillLineColorPast = engine::Colors::white;
    engine::Color fillLineColorFuture = engine::ColorFromBytes(90, 90, 90);
    engine::Ref<engine::GameObject> useCashButtonParent;
    engine::Ref<engine::ui::Image> buttonImage;
    engine::Color buttonColorActive = engine::ColorFromBytes(60, 170, 80);
    engine::Color buttonColorDeactive = engine::ColorFromBytes(120, 120, 120);
    engine::Ref<engine::ui::Image> cashImage;
    std::string cashSpriteActive = "Coin";
    std::string cashSpriteDeactive = "Coin";
    engine::Ref<RewardedADButton> rewardedADButton;
    bool canEvolve = false;
    bool hasManualHaptic = false;

    ~UpgradeButton() override;
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    UpgradeInformation* Upgrade() const;

    void OnLocalizationChanged();
    void UpdateUpgradeDetails();
    void RefreshLines();
    void RefreshText();
    // `value`: what the row is priced in (cash, or gems for a gem row).
    void UpdateCanAffordStatus(float value);
    void SetRewardedActivationStatus(bool status);
    // While `status`, the row below its cap offers only the video.
    void SetRVOnlyStatus(bool status);
    void OnButtonPressed();
    void OnRewardedADCompleted();

    bool RewardedADStatus() const { return rewardedADStatus; }
    bool IsRewardedOnly() const { return isRewardedOnly; }
    // The wallet's holding the row is priced in.
    float Holding() const;
    const std::vector<engine::Ref<engine::ui::Image>>& Ticks() const { return ticks; }

private:
    std::shared_ptr<UpgradeInformation> UpgradeAsset() const;
    bool AtCap();
    void Unsubscribe();

    bool rewardedADStatus = false;
    bool isRewardedOnly = false;
    std::vector<engine::Ref<engine::ui::Image>> ticks;
    std::shared_ptr<UpgradeInformation> subscribedUpgrade;
    engine::Subscription upgradedSubscription;
    engine::Subscription currencySubscription;
    engine::Subscription maxSubscription;
    engine::Subscription postpendSubscription;
};
