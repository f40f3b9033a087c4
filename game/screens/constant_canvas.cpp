/*
 * Keeps the top bar's counters, level text and setting switches in step with the game, and turns
 * payouts into flying icons. Start subscribes to the wallet, level, toggles and language, then
 * later changes arrive through those handlers. SpawnCurrency splits a payout among pooled icons,
 * which credit the wallet themselves when they land, so the counters move only then. Roll deposits
 * take another path: OnDepositedGrassRoll gathers their value in totalHeldValue and tells its
 * caller when to pay it out.
 */
#include "game/screens/constant_canvas.h"

#include <climits>
#include <cmath>

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/ui/rect_transform.h"
#include "game/progression/currency_manager.h"
#include "game/progression/haptic_manager.h"
#include "game/progression/money_converter.h"
#include "game/progression/resource_manager.h"
#include "game/progression/world_game_settings_handler.h"
#include "game/screens/coin.h"
#include "game/screens/simple_messaging_system_controller.h"
#include "game/world/game_manager.h"
#include "game/world/player_controller.h"

ConstantCanvas::~ConstantCanvas() = default;

// Shows the current values directly as well as subscribing, so the bar is right before anything
// changes. Without a wallet both counters read zero.
void ConstantCanvas::Start() {
    if (CurrencyManager* wallet = CurrencyManager::Instance.Get()) {
        subscriptions.push_back(wallet->CashChanged.Subscribe([this](float cash) { UpdateCash(cash); }));
        subscriptions.push_back(wallet->GemChanged.Subscribe([this](float gems) { UpdateGem(gems); }));
        UpdateCash(std::floor(wallet->Cash));
        UpdateGem(wallet->Gem);
    } else {
        UpdateCash(0.f);
        UpdateGem(0.f);
    }
    if (GameManager* game = GameManager::Instance.Get())
        subscriptions.push_back(game->OnLevelChanged.Subscribe([this](int level) { UpdateLevel(level); }));
    UpdateLevel(GameManager::LevelOnCurrent());

    // The switches take on the stored settings before their handlers are attached, so setting them
    // up cannot count as a player's change.
    RefreshHapticToggle();
    RefreshVolumeToggle();
    RefreshMusicToggle();
    if (engine::ui::Toggle* t = hapticToggle.Get())
        subscriptions.push_back(t->onValueChanged.Subscribe([this](bool on) { OnHapticToggleChanged(on); }));
    if (engine::ui::Toggle* t = volumeToggle.Get())
        subscriptions.push_back(t->onValueChanged.Subscribe([this](bool on) { OnVolumeToggleChanged(on); }));
    if (engine::ui::Toggle* t = musicToggle.Get())
        subscriptions.push_back(t->onValueChanged.Subscribe([this](bool on) { OnMusicToggleChanged(on); }));

    if (levelStringReference)
        subscriptions.push_back(levelStringReference->StringChanged.Subscribe(
            [this](const std::string& text) { OnLocalizationChanged(text); }));
    simpleMessagingSystemController = engine::Ref<::SimpleMessagingSystemController>(
        gameObject().GetComponentInChildren<::SimpleMessagingSystemController>(true));
}

void ConstantCanvas::UpdateCash(float value) {
    if (engine::ui::Text* text = cashText.Get())
        text->SetText(MoneyConverter::ReturnIdleMoneyString(value, 2, ""));
}

void ConstantCanvas::UpdateGem(float value) {
    // Gems past the int range would not convert; no player gets there, the counter just stops.
    const double whole = std::floor(static_cast<double>(value));
    // Written as "not above zero" so that NaN also gives 0; a "zero or below" test would let it
    // through to the cast, which is undefined for NaN. The comparison is made in double because a
    // float cannot hold INT_MAX exactly. 12.7 gives 12, and three billion gives INT_MAX.
    const int gems = !(whole > 0.0)                          ? 0
                     : whole >= static_cast<double>(INT_MAX) ? INT_MAX
                                                             : static_cast<int>(whole);
    if (engine::ui::Text* text = coinText.Get())
        text->SetText(MoneyConverter::ReturnIdleMoneyString(gems, 2, ""));
}

// Falls back to the authored levelWord when there is no reference, when it is empty, or when the
// lookup yields no real translation.
std::string ConstantCanvas::LevelWord() const {
    if (!levelStringReference || levelStringReference->IsEmpty()) return levelWord;
    std::string text = levelStringReference->GetLocalizedString();
    // The tables answer a missing key with the key itself.
    if (text.empty() || text == levelStringReference->Key()) return levelWord;
    return text;
}

// Levels count from zero inside the game, so level 0 is shown as 1.
void ConstantCanvas::UpdateLevel(int level) {
    if (engine::ui::Text* text = levelText.Get())
        text->SetText(LevelWord() + " " + std::to_string(level + 1));
}

// Ignores the text it is given and rebuilds the whole label, so the new word passes through the
// fallback checks in LevelWord.
void ConstantCanvas::OnLocalizationChanged(const std::string&) {
    UpdateLevel(GameManager::LevelOnCurrent());
}

// Exactly one of the two images is enabled at a time. Any of the three parts may be null and is
// then skipped.
void ConstantCanvas::ShowSwitch(engine::ui::Toggle* toggle, engine::ui::Image* onImage,
                                engine::ui::Image* offImage, bool on) {
    if (onImage) onImage->SetEnabled(on);
    if (offImage) offImage->SetEnabled(!on);
    // Quietly: showing the setting must not call the change handler back.
    if (toggle) toggle->SetIsOnWithoutNotify(on);
}

void ConstantCanvas::RefreshHapticToggle() {
    ShowSwitch(hapticToggle.Get(), hapticOnImage.Get(), hapticOffImage.Get(),
               WorldGameSettingsHandler::IsHapticEnabled);
}

void ConstantCanvas::RefreshVolumeToggle() {
    ShowSwitch(volumeToggle.Get(), volumeOnImage.Get(), volumeOffImage.Get(),
               WorldGameSettingsHandler::IsAudioEnabled);
}

void ConstantCanvas::RefreshMusicToggle() {
    ShowSwitch(musicToggle.Get(), musicOnImage.Get(), musicOffImage.Get(),
               WorldGameSettingsHandler::IsMusicEnabled);
}

// Stores the setting first, because the refresh reads it back from the settings handler rather
// than from the argument. The other two handlers depend on the same order.
void ConstantCanvas::OnHapticToggleChanged(bool status) {
    WorldGameSettingsHandler::SetHapticActivationStatus(status);
    RefreshHapticToggle();
}

void ConstantCanvas::OnVolumeToggleChanged(bool status) {
    WorldGameSettingsHandler::SetVolumeActivationStatus(status);
    RefreshVolumeToggle();
}

void ConstantCanvas::OnMusicToggleChanged(bool status) {
    WorldGameSettingsHandler::SetMusicActivationStatus(status);
    RefreshMusicToggle();
}

// The halves are whole pixels: a width of 1081 gives 540.
engine::Vector3 ConstantCanvas::ScreenCentre() {
    return {static_cast<float>(engine::Screen::Width() / 2), static_cast<float>(engine::Screen::Height() / 2),
            0.f};
}

// Pays 10 gems. The count of -1 asks for one icon per two units, which makes five icons worth 2
// each.
void ConstantCanvas::OnRewardedCurrencyCompleted() {
    SpawnCurrency(10.f, ScreenCentre(), "StoreRV", -1, true, true);
}

// A payout of 7 with no count override makes 4 icons: three carry 1 and the last carries 1 plus
// the remainder of 3. The cap applies only to the computed count, not to an override. Without
// giveSpeed the icons are returned with no target and isGem goes unused, so they wait until the
// caller launches them or gives them a target.
std::vector<engine::Ref<Coin>> ConstantCanvas::SpawnCurrency(float totalPayout,
                                                             const engine::Vector3& position,
                                                             const std::string& analyticsString,
                                                             int overrideNumCoins, bool giveSpeed,
                                                             bool isGem) {
    int count = overrideNumCoins;
    if (count == -1) {
        // Capped before converting: a huge payout must not overflow the count. NaN gives none.
        const double icons = std::ceil(static_cast<double>(totalPayout) * 0.5);
        count = icons >= kMaxIconsPerPayout ? kMaxIconsPerPayout : icons > 0.0 ? static_cast<int>(icons) : 0;
    }
    float each = 0.f;
    float remainder = 0.f;
    Coin::CalculateCoinSpawnInformation(totalPayout, count, each, remainder);
    HapticManager::PlayHaptic(HapticManager::Preset::MediumImpact);
    std::vector<engine::Ref<Coin>> coins;
    if (count <= 0) return coins;
    ResourceManager* pools = ResourceManager::Instance.Get();
    if (!pools) {
        engine::Debug::LogError(
            "No pools to take payout icons from; the payout of " + std::to_string(totalPayout) + " is lost",
            this);
        return coins;
    }
    for (int i = 0; i < count; ++i) {
        engine::GameObject* icon = pools->SpawnFromPool(Coin::kPoolTag, position);
        if (!icon) continue;
        // The flight works in screen pixels, so the icon has to live under this canvas.
        icon->transform().SetParent(&transform(), true);
        // A rectangle honours moves of its transform only once it has been laid out.
        if (auto* rect = icon->GetComponent<engine::ui::RectTransform>()) rect->GetWorldRect();
        icon->transform().SetPosition(position);
        Coin* coin = icon->GetComponent<Coin>();
        if (!coin) continue;
        // Launch keeps a target that is already set, so one left from earlier use would steer this
        // payout to the wrong counter.
        coin->TargetTransform.Reset();
        coin->AnalyticsString = analyticsString;
        coin->Value = each;
        if (i == count - 1) coin->Value += remainder;
        // Comes after the value and label are set, so the icon is complete before it starts to
        // fly.
        if (giveSpeed) coin->Launch(isGem);
        coins.emplace_back(coin);
    }
    return coins;
}

// Adds every deposit to the held sum, even when nothing is paid yet. Deposits of 3 and 4 that do
// not pay, followed by a 5 that does, return 12. The caller must hand out the returned amount,
// since the held sum is cleared here.
std::pair<bool, float> ConstantCanvas::OnDepositedGrassRoll(float percent, float value) {
    totalHeldValue += value;
    if (percent <= 0.2f) return {false, 0.f};
    const double now = engine::Time::GameTime();
    const double sinceLast = now - lastPayoutTime;
    // Three ways to pay: the share is practically full; over 2 seconds have passed and it is above
    // 0.25; or a random draw succeeds at least 0.1 seconds after the last payout. The draw lies
    // between percent and 1 and must exceed 0.9, so with an even spread it succeeds about one time
    // in five at 0.5 and one in two at 0.8. Fuller loads therefore pay more often, and the time
    // limit keeps payouts from coming on every frame.
    const bool pay = percent > 0.9995f || (sinceLast > 2.0 && percent > 0.25f) ||
                     (engine::Random::Range(percent, 1.f) > 0.9f && sinceLast > 0.1);
    if (!pay) return {false, 0.f};
    const float amount = totalHeldValue;
    totalHeldValue = 0.f;
    lastPayoutTime = now;
    if (PlayerController* player = PlayerController::Instance.Get()) player->UpdateUpgradeWarningIndicator();
    return {true, amount};
}
