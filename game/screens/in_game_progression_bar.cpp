/*
 * Turns the share of grass cut into a slider position, lit stars and the events behind them.
 * SetTotalProgress is the hub: it stores the amount, moves the slider and walks the stars from the
 * lowest mark up, handing a newly reached one to RunStarEvent, which queues popups, drives the
 * leave button and updates the record. The animators' "Active" bools remember which stars have had
 * their turn, so dropping the progress to zero arms them again. Repaints from OnEnable, the ship's
 * status and the blockers pass doRunEvents as false and therefore change only the look.
 */
#include "game/screens/in_game_progression_bar.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/prefs/player_prefs.h"
#include "game/progression/game_analytics_event_manager.h"
#include "game/screens/gem_payout_ui_controller.h"
#include "game/screens/in_game_canvas.h"
#include "game/world/activatable_rv_level.h"
#include "game/world/camera_control.h"
#include "game/world/game_manager.h"
#include "game/world/game_save_manager.h"
#include "game/world/grass_section_controller.h"
#include "game/world/player_ship_control.h"

namespace {

std::string StarKey(int island) {
    return InGameProgressionBar::kStarRecordPrefix + std::to_string(island);
}

// Both bools are written on every call, so turning one look on also clears the other left from an
// earlier star.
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
            // Zero lies below the lowest mark, so this clears every star's "Active" and lets the
            // events run again on the next visit.
            SetTotalProgress(0.f, false, false);
            SetLeaveButton(leaveButtonAnim.Get(), false, false);
        });
}

void InGameProgressionBar::OnEnable() {
    // Stars are not lit while the bar is inactive, so the remembered progress is applied again
    // when it returns.
    SetTotalProgress(currentProgress, false, false);
}

void InGameProgressionBar::OnDestroy() {
    // Both callbacks capture this, so they must be dropped before the bar goes away.
    levelSubscription.Reset();
    shipSubscription.Reset();
}

void InGameProgressionBar::SetTotalProgress(float amount, bool doPayoutPlayer, bool doRunEvents) {
    const bool rv = static_cast<bool>(ActivatableRVLevel::Instance);
    const bool pay = doPayoutPlayer && !rv;
    currentProgress = amount;
    if (engine::ui::Slider* slider = topFillBarSlider.Get()) slider->SetValue(amount);
    // The index ties a mark to its animator, and the shorter list ends the walk. One jump from 0
    // to 1 passes all three marks, so their events run in this single call, in ascending order.
    for (size_t i = 0; i < AllStarValues.size() && i < allStarAnimators.size(); ++i) {
        engine::Animator* star = allStarAnimators[i].Get();
        if (amount < AllStarValues[i]) {
            if (star) star->SetBool("Active", false);
            continue;
        }
        // A lit star is passed over, so repeated updates at 0.6 run the first star's event once.
        if (!star || !star->gameObject().ActiveInHierarchy() || star->GetBool("Active")) continue;
        if (doRunEvents) RunStarEvent(i, pay, rv);
        // The event may have ended the star's object (a win that reloads, say).
        if (engine::Animator* lit = allStarAnimators[i].Get()) lit->SetBool("Active", true);
    }
}

float InGameProgressionBar::CashPayoutBase(float totalPayout) {
    const double tenth = 0.1 * static_cast<double>(totalPayout);
    // Written as a negated comparison so that NaN also lands on the minimum. A total of 1010 gives
    // a tenth of 101, which is 4.04 steps of 25, rounded up to 5 steps: 125. A total of 250 gives
    // exactly 25 and returns here.
    if (!(tenth > 25.0)) return 25.f;  // NaN too
    return static_cast<float>(std::max(25.0, std::ceil(tenth / 25.0) * 25.0));
}

void InGameProgressionBar::RunStarEvent(size_t star, bool pay, bool rv) {
    InGameCanvas* canvas = inGameCanvas.Get();
    switch (star) {
        case 0: {
            GameManager* game = GameManager::Instance.Get();
            // The last level has no next island to announce: with a LevelCount of 5, a GlobalLevel
            // of 3 queues the popup and 4 does not.
            if (canvas && !canvas->HasOverlay() && !rv && game &&
                GameManager::GlobalLevel() < game->LevelCount() - 1)
                canvas->EnqueueTextPopup(InGameCanvas::TextPopup::NextIsland);
            const int island = GameManager::LevelOnCurrent();
            if (StarRecord(island) <= 0 && !rv) {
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
            if (pay) {
                GrassSectionController* field = GrassSectionController::Instance.Get();
                // Without a field the total counts as 0, so the base falls back to 25 and the
                // popup gets 25 and 100.
                const float base = CashPayoutBase(field ? field->TotalPayoutForLevel() : 0.f);
                if (GemPayoutUIController* cash = canvas ? canvas->CashPayoutUI() : nullptr) {
                    cash->SetAsActive();
                    cash->Initialize(base, 4.f * base);
                }
            }
            SetStarRecord(2, rv);
            break;
        case 2:
            if (canvas) {
                if (GameManager::UnadjustedGlobalLevelOn == 0) {
                    // The very first island shows the way off before pointing at it.
                    std::optional<engine::Task<>> show;
                    if (CameraControl* camera = CameraControl::Instance.Get())
                        show = camera->RunShowBuildingSequence(CameraControl::CameraState::LeaveIsland, 1.f,
                                                               2.f);
                    // Without a camera the optional stays empty and there is nothing to wait for.
                    // In a bonus area pay is already false here.
                    canvas->DelayActivateLeave(std::move(show), pay);
                } else if (!rv) {
                    canvas->DelayActivateLeave(std::nullopt, pay);
                }
            }
            if (PlayerShipControl* ship = PlayerShipControl::Instance.Get()) ship->SetConfettiStatus(true);
            SetLeaveButton(leaveButtonAnim.Get(), false, true);
            SetStarRecord(3, rv);
            break;
        default:
            break;
    }
}

void InGameProgressionBar::SetStarRecord(int stars, bool rv) {
    const int island = GameManager::LevelOnCurrent();
    // The record only rises: on an island stored at 3, reaching the second star again sends no
    // design event and saves nothing.
    if (rv || StarRecord(island) >= stars) return;
    GameAnalyticsEventManager::DesignEvent("StarLevel_" + std::to_string(island), static_cast<float>(stars));
    engine::PlayerPrefs::SetInt(StarKey(island), stars);
    if (GameSaveManager* saves = GameSaveManager::Instance.Get()) saves->SaveGame();
}

void InGameProgressionBar::OnLeaveButtonPressed() {
    if (GameManager* game = GameManager::Instance.Get()) game->OnLeaveButtonPressed();
}

std::function<void(engine::Object*)> InGameProgressionBar::AddBlocker(engine::Object* obj) {
    // An object is listed once however often it is added, so a single removal undoes repeated
    // calls.
    if (std::find(activationBlockers.begin(), activationBlockers.end(), obj) == activationBlockers.end())
        activationBlockers.push_back(obj);
    SetBarParentActivationStatus(false);
    // The returned action holds a Ref instead of this, because the blocker may call it after the
    // bar is gone.
    engine::Ref<InGameProgressionBar> self(this);
    return [self](engine::Object* blocker) {
        if (InGameProgressionBar* bar = self.Get()) bar->RemoveBlocker(blocker);
    };
}

void InGameProgressionBar::RemoveBlocker(engine::Object* obj) {
    auto it = std::remove(activationBlockers.begin(), activationBlockers.end(), obj);
    // An unknown object changes nothing; without this return it could show a bar that nobody had
    // hidden.
    if (it == activationBlockers.end()) return;
    activationBlockers.erase(it, activationBlockers.end());
    if (activationBlockers.empty()) SetBarParentActivationStatus(true);
}

void InGameProgressionBar::SetBarParentActivationStatus(bool status) {
    if (engine::GameObject* parent = gameProgressionBarParent.Get()) parent->SetActive(status);
    if (engine::ui::Image* background = barBackground.Get()) background->SetEnabled(status);
    // Stars passed over while the parent was inactive catch up with the kept progress here.
    SetTotalProgress(currentProgress, false, false);
}
