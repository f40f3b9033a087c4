#pragma once
// Asks for 60 frames per second as soon as the boot scene exists; the level flow later asks for
// the screen's own refresh rate.
#include "engine/core/component.h"

class ApplicationFPS60 : public engine::Component {
public:
    static constexpr int kFrameRate = 60;

    ~ApplicationFPS60() override;
    void Awake() override;
};
