#pragma once
// On an object that paints the ground under it while it settles (a display tree): two frames
// after it starts, the paint-by-proximity hitter of its own object is switched off, so it marks
// the ground during its first frames only.
#include "engine/core/component.h"
#include "engine/core/routine.h"

class DisplayTreeDeactivatePaint : public engine::Component {
public:
    ~DisplayTreeDeactivatePaint() override;
    void Start() override;

private:
    engine::Routine DeactivateAfterTwoFrames();
};
