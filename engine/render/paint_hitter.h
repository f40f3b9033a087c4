#pragma once
// Paints where the game says it hit (a blade touching grass, a tap): HandleHit paints a disc at
// the point into every enabled PaintableTexture under it. A hit within proximityRadius (in x/z)
// of the previous one continues the stroke, painting the capsule between the two points (less
// the previous hit's disc) so a drag leaves a continuous line of even strength; a farther hit,
// or EndStroke, starts a new stroke.
//
// With hitWhileEnabled the hitter also hits at its own position every frame while it is enabled
// and its object active: an object that paints the ground under it until something turns the
// hitter off. Manual hits work either way.
#include <optional>

#include "engine/core/color.h"
#include "engine/core/component.h"

namespace engine {

class PaintHitter : public Component {
public:
    float radius = 0.5f;
    Color color = Colors::white;
    float strength = 1.f;
    float proximityRadius = 2.f;  // 0: never join
    bool hitWhileEnabled = false;

    // Returns the number of texels painted.
    int HandleHit(const Vector3& point);
    void EndStroke() { last.reset(); }
    bool InStroke() const { return last.has_value(); }

    void LateUpdate() override;
    void OnDisable() override { last.reset(); }

private:
    std::optional<Vector3> last;
};

}  // namespace engine
