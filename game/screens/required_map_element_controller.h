#pragma once
// An entry of the older progression map: its stars, the dots leading to it and its lock.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/task.h"
#include "engine/ui/image.h"

class RequiredMapElementController : public engine::Component {
public:
    enum class ControllerState { Locked = 0, Unlocked = 1, Here = 2 };

    static constexpr int kDotsMilliseconds = 1000;  // all dots together, about

    // Authored.
    std::vector<engine::Ref<engine::ui::Image>> allStars;
    std::vector<engine::Ref<engine::ui::Image>> allDots;
    engine::Ref<engine::ui::Image> lockImage;
    int numStars = 0;

    ~RequiredMapElementController() override;

    // Star i (from 0) is shown exactly when i < num.
    void SetNumStars(int num);
    engine::Task<> SetState(ControllerState state, bool instant);
    // The dots one by one in order; unless `instant`, ceil(1000 / dots) ms after each.
    engine::Task<> ActivateDots(bool instant);

    ControllerState State() const { return state; }

private:
    ControllerState state = ControllerState::Locked;
};
