#pragma once
// The joystick knob on the in-game screen: it appears where a drag begins and its knob leans
// toward the asked-for movement, as far as `maxDistance` at full speed. Hidden while no drag runs.
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"

class MovementIndicator : public engine::Component {
public:
    // Authored.
    engine::Ref<engine::GameObject> knobTransform;
    std::vector<engine::Ref<engine::ui::Image>> images;
    float maxDistance = 100.f;  // the knob's travel in screen units

    ~MovementIndicator() override;

    // `movement` is a world vector (x right, z forward, shown as screen x and y); `fraction` of
    // full speed; `startPoint` in screen pixels places the indicator when it appears.
    void UpdateKnob(const engine::Vector3& movement, float fraction, bool enabled,
                    std::optional<engine::Vector3> startPoint);
    bool IsActive() const { return isActive; }

private:
    bool isActive = false;
};
