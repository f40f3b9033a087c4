#pragma once
// The engine's animator animates no properties; this shows what a world object's animator says
// by one of its bools: `whileOn` objects shown while it is on, `whileOff` while it is off (the
// bonus area's gate, open or closed). Applied after each frame's animation step.
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

class AnimatorBoolSwitch : public engine::Component {
public:
    // Authored.
    engine::Ref<engine::Animator> animator;
    std::string parameter;
    std::vector<engine::Ref<engine::GameObject>> whileOn;
    std::vector<engine::Ref<engine::GameObject>> whileOff;

    ~AnimatorBoolSwitch() override;
    void Start() override;
    void LateUpdate() override;

private:
    void Apply(bool on);
    int applied = -1;  // the last state shown; -1 before the first
};
