/*
 * Gives access to one canvas manager and deactivates its registered screens. Instance searches for
 * the manager when the cached reference is empty, so it can answer before Awake has run.
 */
#include "game/progression/ui_canvas_manager.h"

#include "engine/core/runtime.h"

engine::Ref<UICanvasManager> UICanvasManager::instance;

UICanvasManager::~UICanvasManager() = default;

UICanvasManager* UICanvasManager::Instance() {
    if (!instance) instance = engine::Ref<UICanvasManager>(engine::FindObjectOfType<UICanvasManager>());
    return instance.Get();
}

void UICanvasManager::Awake() {
    instance = engine::Ref<UICanvasManager>(this);
}

// The exact runtime type is compared, so a screen of a class derived from ignoreType is still
// deactivated.
void UICanvasManager::DeactivateAllCanvas(std::type_index ignoreType) {
    // A screen's Deactivate may change the list; walk what was registered when this began.
    const auto screens = allCanvases;
    for (const auto& ref : screens)
        if (UICanvasElement* screen = ref.Get(); screen && std::type_index(typeid(*screen)) != ignoreType)
            screen->Deactivate();
}
