#pragma once
// The level bar at the top of the in-game screen: how much of the island's grass has been cut,
// with three stars at 0.5, 0.75 and 0.98. Crossing a star's mark is an event of the game: the
// first star wins the level and saves, the second opens the cash payout popup and lights the
// leave button, the third opens the gem payout popup, sets the ship's confetti and the wiggling
// leave button and points the arrow at the way off the island. A lit star is skipped, so each star's event
// runs once per island visit; the stored record ("LevelStar_" + island) keeps the stars across visits, so the
// design events, the win and the saves happen only on a first achievement.
//
// While a rewarded bonus area exists the stars light but pay, win and save nothing. While any
// blocker is registered (the bonus area's own display) the bar is hidden.
#include <array>
#include <functional>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"

class InGameCanvas;

class InGameProgressionBar : public engine::Component {
public:
    static constexpr std::array<float, 3> AllStarValues{0.5f, 0.75f, 0.98f};
    static constexpr const char* kStarRecordPrefix = "LevelStar_";

    // Authored.
    engine::Ref<engine::ui::Slider> topFillBarSlider;
    engine::Ref<engine::GameObject> gameProgressionBarParent;
    engine::Ref<engine::ui::Image> barBackground;
    std::vector<engine::Ref<engine::Animator>> allStarAnimators;  // bool "Active", one per star
    engine::Ref<engine::Animator> leaveButtonAnim;                // bools "Active", "Active Wiggle"

    ~InGameProgressionBar() override;
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;

    // Shows `amount` and lights the stars it has reached; with `doRunEvents` a star lit now runs
    // its event, paying out only with `doPayoutPlayer`.
    void SetTotalProgress(float amount, bool doPayoutPlayer, bool doRunEvents);
    void ClearStarValue(int level) {
        (void)level;
        currentProgress = 0.f;
    }
    float CurrentProgress() const { return currentProgress; }

    // The island's star record (0 to 3).
    static int StarRecord(int island);

    // The leave button's press.
    void OnLeaveButtonPressed();

    // Hides the bar until the returned action is called with `obj` (or RemoveBlocker is).
    std::function<void(engine::Object*)> AddBlocker(engine::Object* obj);
    void RemoveBlocker(engine::Object* obj);
    size_t BlockerCount() const { return activationBlockers.size(); }
    void SetBarParentActivationStatus(bool status);

    // The cash popup's base sum for an island paying `totalPayout`: a tenth, at least 25, rounded
    // up to a multiple of 25.
    static float CashPayoutBase(float totalPayout);

private:
    void RunStarEvent(size_t star, bool pay, bool rv);
    void SetStarRecord(int stars, bool rv);

    engine::Ref<InGameCanvas> inGameCanvas;
    float currentProgress = 0.f;
    // Compared by identity only; a blocker that is gone stays until it is removed.
    std::vector<const engine::Object*> activationBlockers;
    engine::Subscription levelSubscription;
    engine::Subscription shipSubscription;
};
