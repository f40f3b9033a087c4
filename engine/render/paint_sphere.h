#pragma once
// Paints a disc of `radius` into every enabled PaintableTexture under it (in x/z), every
// physics step or every frame, while its object is active, it is enabled and paintWhileActive
// is on. Successive paints are joined by the capsule between the last position and this one
// (less the disc the last paint covered), so a fast brush leaves no gaps between steps and a
// resting one does not paint the same texels over and over; turning painting off, disabling or
// deactivating breaks the stroke. A sphere that grows paints the ring it grew by, even at rest.
#include <optional>

#include "engine/core/color.h"
#include "engine/core/component.h"

namespace engine {

enum class PaintTiming { FixedStep, Frame };

class PaintSphere : public Component {
public:
    float radius = 0.5f;
    Color color = Colors::white;
    float strength = 1.f;
    bool paintWhileActive = true;
    PaintTiming timing = PaintTiming::FixedStep;

    // Paints at the current position now, joined to the last paint; returns texels painted.
    int PaintNow();
    void BreakStroke() { last.reset(); }

    void FixedUpdate() override;
    void LateUpdate() override;
    void OnDisable() override { last.reset(); }

private:
    std::optional<Vector3> last;
    float lastRadius = 0.f;
};

}  // namespace engine
