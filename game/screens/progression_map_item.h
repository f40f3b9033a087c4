#pragma once
// An entry drawn on the older progression map: its background and its stars, dots and lock.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/task.h"
#include "engine/ui/image.h"

class RequiredMapElementController;

class ProgressionMapItem : public engine::Component {
public:
    engine::Ref<engine::ui::Image> backgroundImage;  // authored

    ~ProgressionMapItem() override;
    // Finds its stars, dots and lock among its children.
    void Awake() override;

    // The stars, then the state (here or unlocked) with its dots, then a white background.
    engine::Task<> ActivateThis(bool instant, bool isCurrentLocation, int numStars);
    RequiredMapElementController* RequiredMapElement() const { return requiredMapElementController.Get(); }

private:
    engine::Ref<RequiredMapElementController> requiredMapElementController;
};
