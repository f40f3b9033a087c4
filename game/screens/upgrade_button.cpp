/*
 * Drives one upgrade row from its asset and the wallet. Start makes the level ticks, and OnEnable
 * subscribes to language, upgrade and currency changes until OnDisable or OnDestroy drops them.
 * Changes of level and language go through UpdateUpgradeDetails, which redraws the texts, ticks
 * and fill and ends in UpdateCanAffordStatus; currency changes go straight to the latter. That
 * method chooses between the buy side and the video side, and the choice, kept in
 * rewardedADStatus, decides what a press does.
 */
#include "game/screens/upgrade_button.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/core/templates.h"
#include "game/progression/currency_manager.h"
#include "game/progression/haptic_manager.h"
#include "game/progression/money_converter.h"
#include "game/progression/upgrade_information.h"
#include "game/screens/rewarded_ad_button.h"
#include "game/world/player_controller.h"

UpgradeButton::~UpgradeButton() = default;

// Looked up afresh on each call, since the player may appear later or be replaced. Without a
// player the blade row has no upgrade, and the callers must cope with null.
std::shared_ptr<UpgradeInformation> UpgradeButton::UpgradeAsset() const {
    if (!usePlayerPowerUpgrade) return upgrade;
    PlayerController* mower = PlayerController::Instance.Get();
    return mower ? mower->bladeUpgrade : nullptr;
}

// The pointer owns nothing. It stays valid through the field or the player that holds the asset,
// so use it at once and don't store it.
UpgradeInformation* UpgradeButton::Upgrade() const {
    return UpgradeAsset().get();
}

bool UpgradeButton::AtCap() {
    UpgradeInformation* u = Upgrade();
    // A row without an upgrade counts as full, so pressing it does nothing.
    return !u || u->CurrentLevel() >= u->MaxLevel();
}

float UpgradeButton::Holding() const {
    const CurrencyManager* wallet = CurrencyManager::Instance.Get();
    const UpgradeInformation* u = Upgrade();
    // No wallet reads as holding nothing. A missing upgrade falls back to cash.
    if (!wallet) return 0.f;
    return u && u->isGems ? wallet->Gem : wallet->Cash;
}

void UpgradeButton::Awake() {
    if (titleString) startingTitle = titleString->GetLocalizedString();
}

void UpgradeButton::Start() {
    UpgradeInformation* u = Upgrade();
    const int maxLevel = u ? u->MaxLevel() : 0;
    // An evolving row shows one group of ticks at most: 25 levels give 5 ticks, 3 levels give 3.
    // Other rows get one tick per level.
    const int count = canEvolve ? std::min(maxLevel, kLevelsPerGroup) : maxLevel;
    engine::GameObject* group = fillIndicatorLayoutGroup.Get();
    for (int i = 0; group && i < count; ++i) {
        engine::GameObject* tick = engine::Templates::Instantiate(fillIndicatorLine, &group->transform());
        engine::ui::Image* image = tick ? tick->GetComponent<engine::ui::Image>() : nullptr;
        if (!image) continue;
        // The first tick is hidden but still stored, so that the ticks after it keep their indices
        // for RefreshLines.
        if (i == 0) image->SetEnabled(false);
        ticks.emplace_back(image);
    }
    RefreshLines();
}

void UpgradeButton::OnEnable() {
    // The texts follow the language from every enabling on, not only from the first.
    if (maxString)
        maxSubscription =
            maxString->StringChanged.Subscribe([this](const std::string&) { OnLocalizationChanged(); });
    // Holding the asset keeps the source of these subscriptions alive until Unsubscribe, even if
    // UpgradeAsset returns another one by then.
    subscribedUpgrade = UpgradeAsset();
    if (subscribedUpgrade && subscribedUpgrade->postpendName)
        postpendSubscription = subscribedUpgrade->postpendName->StringChanged.Subscribe(
            [this](const std::string&) { OnLocalizationChanged(); });
    OnLocalizationChanged();
    if (subscribedUpgrade)
        upgradedSubscription =
            subscribedUpgrade->OnUpgraded.Subscribe([this](int) { UpdateUpgradeDetails(); });
    if (CurrencyManager* wallet = CurrencyManager::Instance.Get()) {
        // The currency is picked once per enabling. The callback ignores the amount it is handed
        // and reads Holding again.
        auto& changed =
            subscribedUpgrade && subscribedUpgrade->isGems ? wallet->GemChanged : wallet->CashChanged;
        currencySubscription = changed.Subscribe([this](float) { UpdateCanAffordStatus(Holding()); });
    }
    UpdateCanAffordStatus(Holding());
}

// Runs on disabling and again on destruction, when a second pass may find everything already
// released. The subscriptions go before the asset whose events they listen to.
void UpgradeButton::Unsubscribe() {
    upgradedSubscription.Reset();
    currencySubscription.Reset();
    maxSubscription.Reset();
    postpendSubscription.Reset();
    subscribedUpgrade.reset();
}

void UpgradeButton::OnDisable() {
    Unsubscribe();
}

void UpgradeButton::OnDestroy() {
    Unsubscribe();
}

void UpgradeButton::OnLocalizationChanged() {
    UpdateUpgradeDetails();
    if (titleString) startingTitle = titleString->GetLocalizedString();
    // Needed a second time: UpdateUpgradeDetails has already drawn the title, but with the
    // startingTitle of the previous language.
    RefreshText();
}

void UpgradeButton::UpdateUpgradeDetails() {
    UpgradeInformation* u = Upgrade();
    if (!u) return;
    const int level = u->CurrentLevel();
    const int maxLevel = u->MaxLevel();
    if (engine::ui::Text* text = levelText.Get())
        text->SetText(std::to_string(level) + "/" + std::to_string(maxLevel));
    RefreshLines();
    float fill = 1.f;
    if (level < maxLevel) {
        if (engine::ui::Text* text = costText.Get())
            text->SetText(MoneyConverter::ReturnIdleMoneyString(u->ReturnCurrentCost(), 2, ""));
        // An evolving row fills within its group: level 7 of 25 gives 7 % 5 = 2, so 2 / 5 = 0.4,
        // and level 10 starts again from 0. Otherwise level 7 of 25 gives 0.28.
        if (canEvolve)
            fill = static_cast<float>(level % kLevelsPerGroup) /
                   static_cast<float>(std::max(1, std::min(maxLevel, kLevelsPerGroup)));
        else
            fill = static_cast<float>(level) / static_cast<float>(std::max(1, maxLevel));
    } else {
        if (engine::ui::Text* text = costText.Get())
            text->SetText(maxString ? maxString->GetLocalizedString() : "");
        // Leaves the video side here because UpdateCanAffordStatus doesn't touch that choice for a
        // row at its cap.
        SetRewardedActivationStatus(false);
    }
    if (engine::ui::Image* image = fillImage.Get()) image->SetFillAmount(fill);
    UpdateCanAffordStatus(Holding());
    RefreshText();
}

void UpgradeButton::RefreshLines() {
    UpgradeInformation* u = Upgrade();
    if (!u) return;
    const int level = u->CurrentLevel();
    const bool belowCap = level < u->MaxLevel();
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        engine::ui::Image* tick = ticks[i].Get();
        if (!tick) continue;
        const int index = static_cast<int>(i);
        // At level 7 an evolving row compares 2 with the index, so ticks 0 to 2 get the past
        // colour and 3 and 4 the future one. At the cap all ticks are past.
        const bool ahead = canEvolve ? level % kLevelsPerGroup < index : level < index;
        tick->SetColor(ahead && belowCap ? fillLineColorFuture : fillLineColorPast);
    }
}

void UpgradeButton::RefreshText() {
    engine::ui::Text* title = titleText.Get();
    UpgradeInformation* u = Upgrade();
    if (!title || !u) return;
    const std::string postpend = u->PostpendText();
    if (u->isPerLevelPercentageOfCost) {
        // The cash table's entry for the level's key, without the blade surcharge.
        const auto& table = UpgradeInformation::LevelCostDict();
        // Worked out in 64 bits so large levels can't overflow, then held within the table: a
        // multiplier of 5, level 3 and adder 1 give key 20. The table needs at least one entry, as
        // the upper limit is its size less one.
        const std::int64_t key =
            std::max<std::int64_t>(static_cast<std::int64_t>(u->levelCostStepMultiplier) *
                                       (static_cast<std::int64_t>(u->CurrentLevel()) + u->levelCostStepAdder),
                                   0);
        const float price = table[static_cast<std::size_t>(
            std::min<std::int64_t>(key, static_cast<std::int64_t>(table.size()) - 1))];
        // A price of 200 with percentOfCost 0.1 and a base of 5 shows 25.
        const float value = price * u->percentOfCost + static_cast<float>(u->displayValueBase);
        title->SetText(startingTitle + " (<color=#FBFA09>" +
                       MoneyConverter::ReturnIdleMoneyString(value, 0, "") + "</color> " + postpend + ")");
        return;
    }
    // Widened before multiplying. 10 per level at level 4 with a base of 50 shows 90.
    const std::int64_t value = static_cast<std::int64_t>(u->displayValuePerLevel) * u->CurrentLevel() +
                               static_cast<std::int64_t>(u->displayValueBase);
    title->SetText(startingTitle + " (<color=#FBFA09>" + std::to_string(value) + "</color> " + postpend +
                   ")");
}

void UpgradeButton::UpdateCanAffordStatus(float value) {
    UpgradeInformation* u = Upgrade();
    if (!u) return;
    const bool belowCap = u->CurrentLevel() < u->MaxLevel();
    if (isRewardedOnly && belowCap) {
        SetRewardedActivationStatus(true);
        return;
    }
    // Holding exactly the price is enough.
    const bool affordable = value >= u->ReturnCurrentCost();
    if (affordable && belowCap) {
        if (engine::ui::Image* cash = cashImage.Get()) cash->SetSprite(cashSpriteActive);
        if (engine::ui::Image* image = buttonImage.Get()) image->SetColor(buttonColorActive);
        SetRewardedActivationStatus(false);
        return;
    }
    if (engine::ui::Image* cash = cashImage.Get()) cash->SetSprite(cashSpriteDeactive);
    if (engine::ui::Image* image = buttonImage.Get()) image->SetColor(buttonColorDeactive);
    // At the cap the button just turns grey; no video is offered for a level that can't be gained.
    if (belowCap) SetRewardedActivationStatus(true);
}

// The two buttons are always set to opposite states. The status is stored even when neither is
// assigned, because OnButtonPressed goes by it.
void UpgradeButton::SetRewardedActivationStatus(bool status) {
    if (engine::GameObject* cash = useCashButtonParent.Get()) cash->SetActive(!status);
    if (RewardedADButton* button = rewardedADButton.Get()) button->SetButtonActiveStatus(status, false);
    rewardedADStatus = status;
}

void UpgradeButton::SetRVOnlyStatus(bool status) {
    isRewardedOnly = status;
    // Through the usual rule, so that turning it off brings the buy button back to a player who
    // can pay, and a row at its cap offers no video.
    UpdateCanAffordStatus(Holding());
}

void UpgradeButton::OnButtonPressed() {
    if (AtCap()) return;
    if (rewardedADStatus) {
        if (RewardedADButton* button = rewardedADButton.Get()) button->OnButtonClicked();
    } else if (UpgradeInformation* u = Upgrade()) {
        u->TryUpgrade();
    }
    // Answers the press itself, whichever branch it took and whatever came of it.
    if (hasManualHaptic) HapticManager::PlayHaptic(HapticManager::Preset::Selection);
}

void UpgradeButton::OnRewardedADCompleted() {
    if (UpgradeInformation* u = Upgrade()) u->DoUpgrade(false);
}
