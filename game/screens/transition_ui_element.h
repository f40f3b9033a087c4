#pragma once
// The full-screen transition. Activate fires the animation and completes once the animation's
// event reports the end, so a caller can await the cover (the rocket take-off does).
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/task.h"

class TransitionUIElement : public engine::Component {
public:
    engine::Ref<engine::Animator> anim;  // authored; its trigger "Transition" plays the transition
    bool IsTransition = false;

    TransitionUIElement();
    ~TransitionUIElement() override;

    // Completes at once when a transition is already playing. Also completes, rather than
    // waiting for ever, when this element is destroyed or has no animator to play.
    engine::Task<> Activate();
    // The transition animation's event.
    void OnTransitionCompleted();
};
