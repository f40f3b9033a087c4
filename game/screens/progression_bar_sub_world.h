#pragma once
// Part of the older progression map's family, kept for authored screens: a bar of worlds with a
// rocket marker. It has no behaviour and no scene places it.
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

class ProgressionBarSubWorld : public engine::Component {
public:
    struct WorldElement {
        engine::Ref<engine::GameObject> mainParent;
        engine::Ref<engine::ui::Image> insideImage;
        engine::Ref<engine::ui::Text> displayText;
    };

    engine::Ref<engine::Animator> anim;
    std::vector<WorldElement> allWorldElements;
    WorldElement rocketWorldElement;
    engine::Ref<engine::ui::Text> worldText;
    engine::Ref<engine::ui::Image> fillBar;
    engine::Color fillActivatedColor = engine::Colors::white;
    engine::Color fillDeactivatedColor = engine::Colors::white;
    bool isAwaitingAnimation = false;
};
