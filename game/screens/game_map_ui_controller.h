#pragma once
// The world map: the screen from which the player picks the next island when leaving one, a
// vertical scroll list of islands joined by dotted lines. Islands up to the furthest reached are
// unlocked and show their stars, the island in play is marked, the rest are locked. The first
// showing ever scrolls over the whole map; each showing after a new island was reached draws the
// line to it dot by dot and bounces it. The map opens while the mower stands in the leave zone
// (the in-game screen's SetLeaveIslandStatus); while it is open a roll's sale shows no cash texts
// and skips its final-sale step.
//
// The showing reads only islands inside the map: a step that needs island G - 1, G or C + 1
// outside it is skipped and the island in play is clamped as the spawn clamps it, so a frontier
// past the last island (the last won, or a converted older save) shows the map without animation.
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/runtime_state.h"
#include "engine/core/task.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

class GameMapElement;

class GameMapUIController : public engine::Component {
public:
    static constexpr float kScrollSeconds = 4.f;
    static constexpr float kBounceSeconds = 2.f;
    static constexpr float kBackdropOffset = 100.f;
    static constexpr const char* kLastShownKey = "LastShownMapLevel";
    static constexpr const char* kHasAnimatedKey = "HasAnimatedMap";

    static bool IsMapActive() { return isMapActive; }
    static void SetMapActive(bool status) { isMapActive = status; }
    // "LastShownMapLevel": read from the store once, -1 when absent; setting stores it.
    static int LastShownMapLevel();
    static void SetLastShownMapLevel(int level);
    // "HasAnimatedMap" is 1.
    static bool HasAnimated();
    static void SetHasAnimated(bool value);
    // Tester: deletes "LastShownMapLevel" and forgets the cached value.
    static void DeletePlayerPrefs();

    // Authored.
    std::vector<engine::Ref<GameMapElement>> gameMapElements;  // island i at index i
    engine::Ref<engine::ui::ScrollRect> scrollRect;
    engine::Ref<engine::GameObject> gradientTransform;  // the backdrop behind the highlighted island
    // Bool "Active": the opening or closing animation; the closing one ends with the event
    // OnExitAnimationCompleted.
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::GameObject> exitButton;  // hidden while the map animates

    GameMapUIController();
    ~GameMapUIController() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Opening shows the map's object; both directions set "Active" and IsMapActive.
    void SetActive(bool status);
    void OnExitAnimationCompleted();
    // Moves the backdrop to `element`.
    void SetIsland(GameMapElement& element);
    // The showing that runs each time the map is enabled; done when idle.
    bool IsShowing() const { return showing.Valid() && !showing.IsDone(); }

private:
    engine::Task<> RunShowing();
    void Subscribe();
    void OnSelectionChanged(bool selected, GameMapElement& element);

    static inline engine::RuntimeField<bool> isMapActive = false;
    static inline engine::RuntimeField<int> lastShownMapLevel = -1;

    engine::Task<> showing;
    std::vector<engine::Subscription> selectionSubscriptions;
    bool subscribed = false;
};
