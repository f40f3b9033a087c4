/*
 * Positions a knob around a centre that this component holds still while enabled, and switches its
 * images off otherwise.
 */
#include "game/screens/movement_indicator.h"

#include "engine/core/game_object.h"

MovementIndicator::~MovementIndicator() = default;

void MovementIndicator::UpdateKnob(const engine::Vector3& movement, float fraction, bool enabled,
                                   std::optional<engine::Vector3> startPoint) {
    if (!enabled) {
        isActive = false;
        for (auto& image : images)
            if (engine::ui::Image* i = image.Get()) i->SetEnabled(false);
        return;
    }
    // Only the first enabled call after a disabled one moves the centre.
    if (!isActive && startPoint) transform().SetPosition(*startPoint);
    isActive = true;
    for (auto& image : images)
        if (engine::ui::Image* i = image.Get()) i->SetEnabled(true);
    if (engine::GameObject* knob = knobTransform.Get()) {
        const engine::Vector3 direction = engine::Normalized(movement);
        const engine::Vector3 centre = transform().Position();
        // Movement's x and z become position x and y: with maxDistance 100, fraction 0.5 and
        // direction (0.6, 0, 0.8), the knob sits 30 across and 40 up.
        knob->transform().SetPosition({centre.x + maxDistance * fraction * direction.x,
                                       centre.y + maxDistance * fraction * direction.z, 0.f});
    }
}
