#pragma once
// The engine's animator animates no properties, so this maps what an animator says (a bool, or
// the state it plays) to what is drawn: an object shown, a graphic's colour, an object's scale.
// Each rule is applied after the frame's animation step, and again whenever the look wakes.
//
// A rule's objects must not hold the animator or this look: hiding them would stop both.
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"

class AnimatorLook : public engine::Component {
public:
    struct Rule {
        std::string parameter;  // a bool of the animator, or with `isState` a state's name
        bool isState = false;
        engine::Ref<engine::GameObject> shown;  // shown exactly while the rule holds
        engine::Ref<engine::ui::Graphic> graphic;
        std::optional<engine::Color> onColor, offColor;
        engine::Ref<engine::GameObject> scaled;
        std::optional<engine::Vector3> onScale, offScale;
    };

    engine::Ref<engine::Animator> animator;
    std::vector<Rule> rules;

    void OnEnable() override { Apply(); }
    void LateUpdate() override { Apply(); }

    void Apply();
    bool Holds(const Rule& rule) const;
};
