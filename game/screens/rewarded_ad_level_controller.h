#pragma once
// The bonus area's offer panel on the in-game screen: the area's picture and text, a button to
// watch a rewarded video that opens the area, and a no-thanks button that sends the ship on to
// the next island at once. Each answer counts once.
#include <functional>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

class ActivatableRVLevel;
class RewardedADButton;

class RewardedADLevelController : public engine::Component {
public:
    // Authored.
    engine::Ref<engine::Animator> displayAnim;  // bool "Active": the panel is shown
    engine::Ref<engine::ui::Image> displayImage;
    engine::Ref<engine::ui::Text> displayText;
    engine::Ref<RewardedADButton> adButton;

    ~RewardedADLevelController() override;
    void OnDestroy() override;

    // Opens the panel for `level`; a watched video calls the area's Activate, then `callback`.
    void Activate(const std::string& displaySprite, const std::string& displayString,
                  const std::string& rvButtonString, ActivatableRVLevel& level,
                  std::function<void()> callback);
    void OnRewardedADButtonPressed();
    void OnNoThanksButtonPressed();
    // The ad button's completion: the reward was earned.
    void OnRewardedADCompleted();

    bool HasActivated() const { return hasActivated; }

private:
    bool hasActivated = false;
    engine::Ref<ActivatableRVLevel> rvLevel;
    std::function<void()> callback;
    engine::Subscription completedSubscription;
};
