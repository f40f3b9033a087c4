/*
 * Works out the combined group settings of an object by climbing its parents.
 */
#include "engine/ui/canvas_group.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace engine::ui {

void CanvasGroup::SetAlpha(float value) {
    if (std::isfinite(value)) alpha = Mathf::Clamp01(value);
}

// Two groups of alpha 0.5 on the path give 0.25. A disabled group counts for nothing, its ignore
// flag included.
CanvasGroup::State CanvasGroup::Resolve(const GameObject& object) {
    State state;
    for (const Transform* t = &object.transform(); t; t = t->Parent()) {
        bool stop = false;
        for (CanvasGroup* g : t->gameObject().GetComponents<CanvasGroup>()) {
            if (!g->Enabled()) continue;
            state.alpha *= g->alpha;
            state.interactable = state.interactable && g->interactable;
            state.blocksRaycasts = state.blocksRaycasts && g->blocksRaycasts;
            stop = stop || g->ignoreParentGroups;
        }
        // Checked after the inner loop, so the other groups on this object still count.
        if (stop) break;
    }
    return state;
}

}  // namespace engine::ui
