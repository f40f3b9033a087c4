/*
 * Holds the shared reference to the current registry and hides its screens in bulk. The
 * constructor links up the screens' calls, Awake claims the reference, and Instance searches the
 * scenes when that reference is empty.
 */
#include "game/screens/ui_canvas_manager.h"

#include "engine/core/runtime.h"
#include "game/screens/screen_links.h"

engine::RuntimeField<engine::Ref<UICanvasManager>> UICanvasManager::instance;

UICanvasManager::UICanvasManager() {
    RegisterScreenLinks(*this);
}

UICanvasManager::~UICanvasManager() = default;

UICanvasManager* UICanvasManager::Instance() {
    if (!instance) instance = engine::Ref<UICanvasManager>(engine::FindObjectOfType<UICanvasManager>());
    return instance.Get();
}

void UICanvasManager::Awake() {
    // A registry that wakes later takes the place of an earlier one.
    instance = engine::Ref<UICanvasManager>(this);
}

void UICanvasManager::DeactivateAllCanvas(std::type_index ignoreType) {
    // A screen's Deactivate may change the list; walk what was registered when this began.
    const auto screens = allCanvases;
    for (const auto& ref : screens)
        if (UICanvasElement* screen = ref.Get(); screen && std::type_index(typeid(*screen)) != ignoreType)
            screen->Deactivate();
}
