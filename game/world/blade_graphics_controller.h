#pragma once
// One cutter of the blade: the glow it shows while the mower is red and its trail.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/render/trail_renderer.h"

class BladeGraphicsController : public engine::Component {
public:
    // Authored.
    engine::Ref<engine::GameObject> redGlow;
    engine::Ref<engine::TrailRenderer> trail;

    ~BladeGraphicsController() override;

    void SetRedGlowStatus(bool status);
    engine::TrailRenderer* Trail() const { return trail.Get(); }
};
