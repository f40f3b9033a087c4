#pragma once
// The level bar at the top of the in-game screen: how much of the island's grass has been cut,
// with three stars at 0.5, 0.75 and 0.98. Crossing a star's mark is an event of the game: the
// first star wins the level and saves, the second lights the leave button, the third sets the
// ship's confetti and the wiggling leave button. A lit star is skipped, so each star's event runs
// once per island visit; the stored record ("LevelStar_" + island) keeps the stars across visits,
// so the design events, the win and the saves happen only on a first achievement.
//
// Here are the bar, its stars and their events; the payout popups of the second and third star
// and the delayed leave arrow come with those popups.
#include <array>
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

private:
    void RunStarEvent(size_t star, bool pay);
    void SetStarRecord(int stars);

    engine::Ref<InGameCanvas> inGameCanvas;
    float currentProgress = 0.f;
    engine::Subscription levelSubscription;
    engine::Subscription shipSubscription;
};
