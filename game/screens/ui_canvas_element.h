#pragma once
// A screen of the game's interface. The screen registry shows and hides screens through these
// two operations only, so each screen decides what showing means (animations, pausing play).
#include "engine/core/component.h"

class UICanvasElement : public engine::Component {
public:
    ~UICanvasElement() override;

    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
};
