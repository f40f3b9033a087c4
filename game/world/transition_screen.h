#pragma once
// The full-screen transition the rocket's flight waits for: the flight goes on once the screen
// is covered.
#include "engine/core/task.h"
#include "game/world/screen_hook.h"

class TransitionScreen {
public:
    virtual ~TransitionScreen() = default;

    // The registered transition, or none.
    static TransitionScreen& Current();

    // TransitionUIElement.Activate: completes once the screen is covered; at once without one.
    virtual engine::Task<> Activate() = 0;
};

class NullTransitionScreen final : public TransitionScreen {
public:
    engine::Task<> Activate() override { return engine::CompletedTask(); }
};

using TransitionScreenHook = ScreenHook<TransitionScreen, NullTransitionScreen>;

inline TransitionScreen& TransitionScreen::Current() {
    return TransitionScreenHook::Get();
}
