/*
 * Runs the offer from opening to a single answer. Activate stores the area and callback, listens
 * to the ad button and locks the mower; then either OnRewardedADCompleted opens the area or
 * OnNoThanksButtonPressed starts the journey. Both answers test and set hasActivated, so whichever
 * comes first shuts out the other until the panel is opened again.
 */
#include "game/screens/rewarded_ad_level_controller.h"

#include <utility>

#include "game/screens/rewarded_ad_button.h"
#include "game/world/activatable_rv_level.h"
#include "game/world/game_manager.h"

namespace {

void SetMowerMovement(bool status) {
    if (GameManager* game = GameManager::Instance.Get()) game->SetPlayerMovementStatus(status);
}

}  // namespace

RewardedADLevelController::~RewardedADLevelController() = default;

void RewardedADLevelController::OnDestroy() {
    completedSubscription.Reset();
}

void RewardedADLevelController::Activate(const std::string& displaySprite, const std::string& displayString,
                                         const std::string& rvButtonString, ActivatableRVLevel& level,
                                         std::function<void()> onActivated) {
    rvLevel = &level;
    callback = std::move(onActivated);
    if (RewardedADButton* button = adButton.Get()) {
        // The placement is set before the button is shown, because the button reads ADLocation
        // both when it checks for a video and when it plays one.
        button->ADLocation = rvButtonString;
        // One subscription for the panel, however often it is opened.
        completedSubscription = button->OnADViewCompleted.Subscribe([this] { OnRewardedADCompleted(); });
        button->SetButtonActiveStatus(true, true);
    }
    if (engine::ui::Image* image = displayImage.Get()) image->SetSprite(displaySprite);
    if (engine::ui::Text* text = displayText.Get()) text->SetText(displayString);
    // Rearms the panel: without this, a second offer would ignore both answers.
    hasActivated = false;
    if (engine::Animator* anim = displayAnim.Get()) anim->SetBool("Active", true);
    SetMowerMovement(false);
}

void RewardedADLevelController::OnRewardedADButtonPressed() {
    if (RewardedADButton* button = adButton.Get()) button->OnButtonClicked();
}

void RewardedADLevelController::OnRewardedADCompleted() {
    if (hasActivated) return;
    if (ActivatableRVLevel* level = rvLevel.Get()) level->Activate();
    if (callback) callback();
    if (engine::Animator* anim = displayAnim.Get()) anim->SetBool("Active", false);
    hasActivated = true;
    // Dropping the callback frees whatever it captured instead of holding it until the next offer.
    callback = nullptr;
    SetMowerMovement(true);
    // The bonus counter advances on either answer, so a declined area is passed by as well; only
    // declining also raises the played-level counter here.
    GameManager::SetBonusLevelOn(GameManager::BonusLevelOn() + 1);
}

void RewardedADLevelController::OnNoThanksButtonPressed() {
    if (hasActivated) return;
    if (GameManager* game = GameManager::Instance.Get())
        game->TravelToNewIsland(GameManager::LevelOnCurrent(), 0);
    if (engine::Animator* anim = displayAnim.Get()) anim->SetBool("Active", false);
    hasActivated = true;
    // The journey takes the mower over; it stays locked until then.
    GameManager::SetBonusLevelOn(GameManager::BonusLevelOn() + 1);
    GameManager::SetLevelPlayedCounter(GameManager::LevelPlayedCounter() + 1);
}
