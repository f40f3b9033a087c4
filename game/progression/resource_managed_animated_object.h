#pragma once
// A pooled effect played by an animation: each spawn plays its base state from the start, and
// the event at the end of that state hides the object, which returns it to its pool.
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/progression/i_pooled_object.h"

class ResourceManagedAnimatedObject : public engine::Component, public IPooledObject {
public:
    engine::Ref<engine::Animator> anim;  // authored
    std::string BaseAnimationStateName;  // authored

    ResourceManagedAnimatedObject();
    ~ResourceManagedAnimatedObject() override;

    void OnObjectSpawn() override;
    // The animation event at the end of the base state.
    void OnAnimationCompleted();
};
