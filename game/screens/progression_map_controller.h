#pragma once
// An earlier form of the world map, for authored screens: one entry per level, each showing the
// level's stars and dots. Activate is meant for an interface control and OnAnimationCompleted for
// the map animation's event; no scene places this map.
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/task.h"

class ProgressionMapItem;

class ProgressionMapController : public engine::Component {
public:
    struct MapItemDetails {
        // The level's template object, which carries its LevelDeailController.
        engine::Ref<engine::GameObject> levelTemplate;
        engine::Ref<ProgressionMapItem> progressionMapItem;

        bool HasRanUnlockAnimation() const;
        int GetNumStars() const;
        bool IsCompleted() const { return GetNumStars() > 0; }
    };

    // Authored.
    engine::Ref<engine::Animator> anim;  // bool "Active"
    std::vector<MapItemDetails> progressionMapItems;

    ProgressionMapController();
    ~ProgressionMapController() override;

    // Shows the map and every entry at once; ends once the animation's event has come.
    engine::Task<> Activate();
    void OnAnimationCompleted() { waitingForAnimation = false; }
    bool WaitingForAnimation() const { return waitingForAnimation; }

private:
    bool waitingForAnimation = false;
};
