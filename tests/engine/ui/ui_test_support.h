#pragma once
// A runtime with a portrait 1080 x 1920 screen and helpers that build interface trees.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_test_driver.h"

namespace engine::ui::testing {

class UiTest : public ::testing::Test {
public:
    UiTest() { Screen::Set(1080, 1920); }
    ~UiTest() override { Screen::Set(1080, 1920); }

    Canvas* MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
        GameObject* go = GameObject::Create(name);
        auto* canvas = go->AddComponent<Canvas>();
        go->AddComponent<CanvasScaler>();
        canvas->SetSortingOrder(sortingOrder);
        return canvas;
    }

    EventSystem* MakeEventSystem() { return GameObject::Create("EventSystem")->AddComponent<EventSystem>(); }

    // A centre-anchored rectangle under `parent` at `position` (its centre, relative to the
    // parent's centre) of `size`.
    RectTransform& MakeRect(const std::string& name, Component& parent, Vector2 position, Vector2 size) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetParent(&parent.transform(), false);
        RectTransform& rect = RectTransform::Of(*go);
        rect.SetAnchoredPosition(position);
        rect.SetSizeDelta(size);
        return rect;
    }

    // A rectangle with a T on it, and an Image under it unless T is a graphic itself.
    template <typename T>
    T* MakeWidget(const std::string& name, Component& parent, Vector2 position, Vector2 size) {
        RectTransform& rect = MakeRect(name, parent, position, size);
        if constexpr (!std::is_base_of_v<Graphic, T>) rect.gameObject().AddComponent<Image>();
        return rect.gameObject().template AddComponent<T>();
    }

    static Vector2 ScreenCentre() { return {540.f, 960.f}; }

    Runtime runtime;
};

}  // namespace engine::ui::testing
