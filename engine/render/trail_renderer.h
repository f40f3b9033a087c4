#pragma once
// A ribbon behind a moving object. Once a frame, in the render system's LateUpdate (after game
// code moved the object), the trail drops points older than `time` seconds of game time and,
// while emitting, adds the object's position when it has moved at least minVertexDistance from
// the newest point. Widths and colours run from the newest point (start) to the oldest (end).
#include <vector>

#include "engine/render/renderer.h"

namespace engine {

class TrailRenderer : public Renderer {
public:
    struct Point {
        Vector3 position{0.f};
        double time = 0.0;  // game time it was added
    };

    float time = 5.f;
    float startWidth = 1.f;
    float endWidth = 1.f;
    Color startColor = Colors::white;
    Color endColor = Colors::white;
    float minVertexDistance = 0.1f;
    bool emitting = true;

    int positionCount() const { return static_cast<int>(points.size()); }
    // Oldest first; zero for an index out of range.
    Vector3 GetPosition(int index) const;
    const std::vector<Point>& Points() const { return points; }
    void AddPosition(const Vector3& position);
    void Clear() { points.clear(); }

    // The render system's per-frame step, at game time `now`.
    void Sample(double now);
    Bounds bounds() const override;

    // Enabled trails in enable order.
    static const std::vector<TrailRenderer*>& All();

    ~TrailRenderer() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<Point> points;
};

}  // namespace engine
