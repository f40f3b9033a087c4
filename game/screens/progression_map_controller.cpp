/*
 * Opens the map: Activate starts the animation, shows each item with the unlock state and stars
 * read from its level template's record, then suspends until waitingForAnimation is cleared or the
 * map is gone.
 */
#include "game/screens/progression_map_controller.h"

#include <string>

#include "game/screens/progression_map_item.h"
#include "game/world/frame_condition.h"
#include "game/world/level_deail_controller.h"

namespace {

// Gives null for an empty reference or an object without a record; the callers then report no
// unlock animation and 0 stars.
const LevelDeailController* RecordOf(const engine::Ref<engine::GameObject>& level) {
    const engine::GameObject* object = level.Get();
    return object ? object->GetComponent<LevelDeailController>() : nullptr;
}

}  // namespace

bool ProgressionMapController::MapItemDetails::HasRanUnlockAnimation() const {
    const LevelDeailController* record = RecordOf(levelTemplate);
    return record && record->HasRanUnlockAnimation();
}

int ProgressionMapController::MapItemDetails::GetNumStars() const {
    const LevelDeailController* record = RecordOf(levelTemplate);
    return record ? record->NumberStars() : 0;
}

ProgressionMapController::ProgressionMapController() {
    AddMessageHandler("OnAnimationCompleted", [this](const std::string&) { OnAnimationCompleted(); });
}

ProgressionMapController::~ProgressionMapController() = default;

engine::Task<> ProgressionMapController::Activate() {
    // The map can be destroyed while the coroutine is suspended. The condition therefore holds
    // this reference by value and tests it before reading the flag, which ends the wait.
    engine::Ref<ProgressionMapController> self(this);
    if (engine::Animator* a = anim.Get()) a->SetBool("Active", true);
    // Must be set before the wait below, or the condition could hold at once.
    waitingForAnimation = true;
    for (const MapItemDetails& entry : progressionMapItems)
        if (ProgressionMapItem* item = entry.progressionMapItem.Get())
            item->ActivateThis(true, entry.HasRanUnlockAnimation(), entry.GetNumStars());
    // Named, not a temporary: GCC 12 destroys temporaries of a co_await operand twice.
    const FrameCondition animated([self] { return !self || !self->waitingForAnimation; });
    co_await animated;
}
