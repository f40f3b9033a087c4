/*
 * Runs a popup that offers two sums and pays out one of them. SetAsActive only records a request;
 * Update opens the popup and restarts its timer once the in-game screen reports no overlay. The
 * filled timer and the rewarded video both pay through the constant canvas and end in OnCollect,
 * which clears IsActive so that a further collect call pays nothing.
 */
#include "game/screens/gem_payout_ui_controller.h"

#include <string>

#include "engine/core/time.h"
#include "game/progression/ad_manager.h"
#include "game/progression/audio_manager.h"
#include "game/progression/gem_payout_manager.h"
#include "game/progression/money_converter.h"
#include "game/screens/constant_canvas.h"
#include "game/screens/in_game_canvas.h"
#include "game/screens/rewarded_ad_button.h"
#include "game/screens/ui_canvas_manager.h"

namespace {

// The cast drops the fraction rather than rounding: 3.9 gives "3".
std::string Whole(float value) {
    return std::to_string(static_cast<long long>(value));
}

InGameCanvas* InGameScreen() {
    UICanvasManager* screens = UICanvasManager::Instance();
    return screens ? screens->GetCanvasOfType<InGameCanvas>() : nullptr;
}

}  // namespace

GemPayoutUIController::~GemPayoutUIController() = default;

void GemPayoutUIController::OnEnable() {
    // The in-game screen switches this object off and on around its panels, so a popup that was
    // open sets its animator flag again on return.
    if (IsActive)
        if (engine::Animator* a = anim.Get()) a->SetBool("Active", true);
    // The cash popup's sums come from Initialize and must not be overwritten here.
    if (!isGem) return;
    basePayout = static_cast<float>(GemPayoutManager::LevelBase);
    rewardedPayout = static_cast<float>(GemPayoutManager::LevelMultiple);
    if (engine::ui::Text* t = basePayoutText.Get()) t->SetText("x" + Whole(basePayout));
    if (engine::ui::Text* t = rewardedPayoutText.Get()) t->SetText("x" + Whole(rewardedPayout));
}

void GemPayoutUIController::Initialize(float payoutBase, float payoutRewarded) {
    basePayout = payoutBase;
    rewardedPayout = payoutRewarded;
    if (engine::ui::Text* t = basePayoutText.Get())
        t->SetText(MoneyConverter::ReturnIdleMoneyString(payoutBase, 0, ""));
    if (engine::ui::Text* t = rewardedPayoutText.Get())
        t->SetText(MoneyConverter::ReturnIdleMoneyString(payoutRewarded, 0, ""));
}

void GemPayoutUIController::SetAsActive() {
    isTriggered = true;
}

void GemPayoutUIController::Update() {
    ADManager* ads = ADManager::Instance.Get();
    // This also counts while the popup is closed; the value may then pass 1, where OnNormalCollect
    // returns at once because IsActive is false. A missing ad manager counts as no ad.
    if (!ads || !ads->FullScreenADShowing()) goneProgress += kFillPerSecond * engine::Time::DeltaTime();
    if (engine::ui::Image* bar = progressImage.Get()) bar->SetFillAmount(goneProgress);
    if (goneProgress >= 1.f) OnNormalCollect();
    if (!isTriggered) return;
    InGameCanvas* screen = InGameScreen();
    // The request stays set and is tried again next frame. Without a screen to ask, the popup
    // opens straight away.
    if (screen && screen->HasOverlay()) return;
    if (engine::Animator* a = anim.Get()) a->SetBool("Active", true);
    IsActive = true;
    if (RewardedADButton* button = adButton.Get()) button->SetButtonActiveStatus(true, false);
    // Progress gathered while closed has to go, or the popup would collect itself on its next
    // frame.
    goneProgress = 0.f;
    if (engine::ui::Image* bar = progressImage.Get()) bar->SetFillAmount(0.f);
    isTriggered = false;
}

void GemPayoutUIController::OnNormalCollect() {
    if (!IsActive) return;
    UICanvasManager* screens = UICanvasManager::Instance();
    if (ConstantCanvas* top = screens ? screens->ConstantCanvas() : nullptr)
        top->SpawnCurrency(basePayout, ConstantCanvas::ScreenCentre(), kBaseItem, -1, true, isGem);
    OnCollect();
}

void GemPayoutUIController::OnRewardedVideoCompleted() {
    if (!IsActive) return;
    UICanvasManager* screens = UICanvasManager::Instance();
    if (ConstantCanvas* top = screens ? screens->ConstantCanvas() : nullptr)
        top->SpawnCurrency(rewardedPayout, ConstantCanvas::ScreenCentre(), kRewardedItem, -1, true, isGem);
    OnCollect();
}

void GemPayoutUIController::OnCollect() {
    if (AudioManager* audio = AudioManager::Instance.Get()) audio->AddSoundToQueue("CashPayout");
    if (engine::Animator* a = anim.Get()) a->SetBool("Active", false);
    IsActive = false;
}
