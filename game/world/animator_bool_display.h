#pragma once
// Shows an object exactly while an animator's bool is on: the world's signs whose look an
// animator parameter drives (a building's locked sign). Applied after the frame's animation step.
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

class AnimatorBoolDisplay : public engine::Component {
public:
    // Authored; `shown` must not hold the animator or this display.
    engine::Ref<engine::Animator> animator;
    std::string parameter = "Active";
    engine::Ref<engine::GameObject> shown;

    ~AnimatorBoolDisplay() override;
    void OnEnable() override { Apply(); }
    void LateUpdate() override { Apply(); }
    void Apply();
};
