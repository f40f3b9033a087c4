/*
 * Switches the images of one map entry: stars by count, then either the lock or a timed run of
 * dots started by SetState.
 */
#include "game/screens/required_map_element_controller.h"

RequiredMapElementController::~RequiredMapElementController() = default;

void RequiredMapElementController::SetNumStars(int num) {
    numStars = num;
    for (size_t i = 0; i < allStars.size(); ++i)
        if (engine::ui::Image* star = allStars[i].Get()) star->SetEnabled(static_cast<int>(i) < num);
}

engine::Task<> RequiredMapElementController::SetState(ControllerState newState, bool instant) {
    state = newState;
    if (newState == ControllerState::Locked) {
        if (engine::ui::Image* lock = lockImage.Get()) lock->SetEnabled(true);
        co_return;
    }
    if (numStars > 0) {
        // Named, not a temporary: GCC 12 destroys temporaries of a co_await operand twice.
        engine::Task<> dots = ActivateDots(instant);
        co_await dots;
    }
}

engine::Task<> RequiredMapElementController::ActivateDots(bool instant) {
    // A copy, so the loop's iterators stay valid if allDots changes while the routine is
    // suspended.
    const std::vector<engine::Ref<engine::ui::Image>> dots = allDots;
    if (dots.empty()) co_return;
    const int count = static_cast<int>(dots.size());
    // Rounds up: 3 dots give (1000 + 2) / 3 = 334 ms each, 1002 ms in all. The empty check above
    // prevents a division by zero.
    const int wait = (kDotsMilliseconds + count - 1) / count;
    for (const auto& ref : dots) {
        if (engine::ui::Image* dot = ref.Get()) dot->SetEnabled(true);
        if (!instant) co_await engine::Delay(wait);
    }
}
