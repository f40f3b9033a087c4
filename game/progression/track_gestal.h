#pragma once
// Keeps this object at another object's position (an interface marker over a world object),
// after every frame's movement. When the followed object is gone it can hide itself.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

class TrackGestal : public engine::Component {
public:
    // Authored.
    engine::Ref<engine::GameObject> trackedObject;
    engine::Vector3 offset{0.f};
    engine::Ref<engine::GameObject> childObject;  // optional: its position is added on top
    bool destroyWithParent = false;               // hides (does not destroy) once the target is gone

    ~TrackGestal() override;

    void LateUpdate() override;
};
