#pragma once
// The screens' buttons and toggles, as the haptics see them: every one under the screen
// registry plays the selection haptic when pressed.
#include "engine/core/game_object.h"
#include "game/world/screen_hook.h"

class ScreenButtons {
public:
    virtual ~ScreenButtons() = default;

    // The registered screens, or none.
    static ScreenButtons& Current();

    // The object every screen's buttons and toggles are under; null without screens.
    virtual engine::GameObject* Root() = 0;
};

class NullScreenButtons final : public ScreenButtons {
public:
    engine::GameObject* Root() override { return nullptr; }
};

using ScreenButtonsHook = ScreenHook<ScreenButtons, NullScreenButtons>;

inline ScreenButtons& ScreenButtons::Current() {
    return ScreenButtonsHook::Get();
}
