#pragma once
// One finger on the screen as the current frame sees it.
//
// Positions are screen pixels with the origin at the bottom-left corner and y growing upward,
// as a component engine reports them. Sources that count y from the top (window systems, the
// replay file) flip it (y = Screen::Height() - y) before queueing.
#include "engine/core/math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = -1;
    Vector2 position{0.f};
    Vector2 deltaPosition{0.f};  // since the previous frame
    float deltaTime = 0.f;       // unscaled seconds since the touch last changed
    TouchPhase phase = TouchPhase::Canceled;
};

}  // namespace engine
