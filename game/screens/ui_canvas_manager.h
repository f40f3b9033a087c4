#pragma once
// The screen registry of the game scene. Screens are found by their exact run-time type, so a
// screen derived from another is never mistaken for its base. The top bar, the store, the
// transition and the daily reward are reached through their own fields.
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/runtime_state.h"
#include "game/screens/ui_canvas_element.h"

class ConstantCanvas;
class DailyReward;
class TransitionUIElement;

class UICanvasManager : public engine::Component {
public:
    // Authored. Declared before the accessors, whose names are the types' own.
    engine::Ref<::ConstantCanvas> constantCanvas;
    engine::Ref<engine::GameObject> storeCanvas;
    engine::Ref<::TransitionUIElement> transitionCanvas;
    engine::Ref<::DailyReward> dailyRewardCanvas;
    std::vector<engine::Ref<UICanvasElement>> allCanvases;

    // Registers the screens' side of the game's calls up (screen_links.h) for as long as this
    // registry lives.
    UICanvasManager();
    ~UICanvasManager() override;

    // The registry; when the stored one is gone, the first one found in the loaded scenes.
    static UICanvasManager* Instance();

    ::ConstantCanvas* ConstantCanvas() const { return constantCanvas.Get(); }
    engine::GameObject* StoreCanvas() const { return storeCanvas.Get(); }
    ::TransitionUIElement* TransitionCanvas() const { return transitionCanvas.Get(); }
    ::DailyReward* DailyRewardCanvas() const { return dailyRewardCanvas.Get(); }
    const std::vector<engine::Ref<UICanvasElement>>& AllCanvases() const { return allCanvases; }

    // The first registered screen whose type is exactly T, or null.
    template <typename T>
    T* GetCanvasOfType() const {
        for (const auto& ref : allCanvases)
            if (UICanvasElement* screen = ref.Get(); screen && screen->IsExactType<T>())
                return static_cast<T*>(screen);
        return nullptr;
    }

    // Hides every other screen, then shows the T screen and returns it (null when none is
    // registered; the others are hidden all the same).
    template <typename T>
    T* SetActiveCanvas() {
        DeactivateAllCanvas(typeid(T));
        T* screen = GetCanvasOfType<T>();
        if (screen) screen->Activate();
        return screen;
    }

    template <typename T>
    void DeactivateCanvas() {
        if (T* screen = GetCanvasOfType<T>()) screen->Deactivate();
    }

    // Hides every registered screen, in list order, whose exact type is not `ignoreType`.
    void DeactivateAllCanvas(std::type_index ignoreType);

    void Awake() override;

private:
    static engine::RuntimeField<engine::Ref<UICanvasManager>> instance;
};
