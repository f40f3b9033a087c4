#include "game/screens/in_game_progression_bar.h"

#include <string>

#include "engine/prefs/player_prefs.h"
#include "game/progression/game_analytics_event_manager.h"
#include "game/screens/in_game_canvas.h"
#include "game/world/game_manager.h"
#include "game/world/game_save_manager.h"
#include "game/world/player_ship_control.h"

namespace {

std::string StarKey(int island) {
    return InGameProgressionBar::kStarRecordPrefix + std::to_string(island);
}

void SetLeaveButton(engine::Animator* anim, bool active, bool wiggle) {
    if (!anim) return;
    anim->SetBool("Active", active);
    anim->SetBool("Active Wiggle", wiggle);
}

}  // namespace

InGameProgressionBar::~InGameProgressionBar() = default;

int InGameProgressionBar::StarRecord(int island) {
    return engine::PlayerPrefs::GetInt(StarKey(island), 0);
}

void InGameProgressionBar::Awake() {
    inGameCanvas = gameObject().GetComponentInParent<InGameCanvas>(true);
}

void InGameProgressionBar::Start() {
    if (GameManager* game = GameManager::Instance.Get())
        levelSubscription = game->OnLevelChanged.Subscribe([this](int level) { ClearStarValue(level); });
    shipSubscription = PlayerShipControl::OnMovementStatusChanged.Subscribe(
        [this](PlayerShipControl::CurrentMovementStatus s) {
            using Status = PlayerShipControl::CurrentMovementStatus;
            if (s != Status::Leaving && s != Status::Entering) return;
            SetTotalProgress(0.f, false, false);
            SetLeaveButton(leaveButtonAnim.Get(), false, false);
        });
}

void InGameProgressionBar::OnEnable() {
    SetTotalProgress(currentProgress, false, false);
}

void InGameProgressionBar::OnDestroy() {
    levelSubscription.Reset();
    shipSubscription.Reset();
}

void InGameProgressionBar::SetTotalProgress(float amount, bool doPayoutPlayer, bool doRunEvents) {
    // No rewarded bonus area exists in this build, so stars always pay, win and save.
    const bool pay = doPayoutPlayer;
    currentProgress = amount;
    if (engine::ui::Slider* slider = topFillBarSlider.Get()) slider->SetValue(amount);
    for (size_t i = 0; i < AllStarValues.size() && i < allStarAnimators.size(); ++i) {
        engine::Animator* star = allStarAnimators[i].Get();
        if (amount < AllStarValues[i]) {
            if (star) star->SetBool("Active", false);
            continue;
        }
        if (!star || !star->gameObject().ActiveInHierarchy() || star->GetBool("Active")) continue;
        if (doRunEvents) RunStarEvent(i, pay);
        // The event may have ended the star's object (a win that reloads, say).
        if (engine::Animator* lit = allStarAnimators[i].Get()) lit->SetBool("Active", true);
    }
}

void InGameProgressionBar::RunStarEvent(size_t star, bool pay) {
    (void)pay;  // the payout popups come with those popups
    switch (star) {
        case 0: {
            GameManager* game = GameManager::Instance.Get();
            InGameCanvas* canvas = inGameCanvas.Get();
            if (canvas && !canvas->HasOverlay() && game &&
                GameManager::GlobalLevel() < game->LevelCount() - 1)
                canvas->EnqueueTextPopup(InGameCanvas::TextPopup::NextIsland);
            const int island = GameManager::LevelOnCurrent();
            if (StarRecord(island) <= 0) {
                // The star and the win it records are stored together: a star without its win
                // would keep the island from ever being won again.
                engine::PlayerPrefs::Batch win;
                engine::PlayerPrefs::SetInt(StarKey(island), 1);
                GameAnalyticsEventManager::DesignEvent("StarLevel_" + std::to_string(island), 1.f);
                if (game) game->WinGame();
                if (GameSaveManager* saves = GameSaveManager::Instance.Get()) saves->SaveGame();
            }
            break;
        }
        case 1:
            SetLeaveButton(leaveButtonAnim.Get(), true, false);
            SetStarRecord(2);
            break;
        case 2:
            if (PlayerShipControl* ship = PlayerShipControl::Instance.Get()) ship->SetConfettiStatus(true);
            SetLeaveButton(leaveButtonAnim.Get(), false, true);
            SetStarRecord(3);
            break;
        default:
            break;
    }
}

void InGameProgressionBar::SetStarRecord(int stars) {
    const int island = GameManager::LevelOnCurrent();
    if (StarRecord(island) >= stars) return;
    GameAnalyticsEventManager::DesignEvent("StarLevel_" + std::to_string(island), static_cast<float>(stars));
    engine::PlayerPrefs::SetInt(StarKey(island), stars);
    if (GameSaveManager* saves = GameSaveManager::Instance.Get()) saves->SaveGame();
}
