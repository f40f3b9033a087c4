#pragma once
// A polyline through the given positions, in world space or in the object's space.
#include <span>
#include <vector>

#include "engine/render/renderer.h"

namespace engine {

class LineRenderer : public Renderer {
public:
    float startWidth = 1.f;
    float endWidth = 1.f;
    float widthMultiplier = 1.f;
    Color startColor = Colors::white;
    Color endColor = Colors::white;
    bool useWorldSpace = true;
    bool loop = false;

    int positionCount() const { return static_cast<int>(positions.size()); }
    // New positions are at the origin.
    void SetPositionCount(int count);
    // Ignored (logged) for an index out of range.
    void SetPosition(int index, const Vector3& position);
    Vector3 GetPosition(int index) const;
    void SetPositions(std::span<const Vector3> values) { positions.assign(values.begin(), values.end()); }
    const std::vector<Vector3>& Positions() const { return positions; }
    std::vector<Vector3> WorldPositions() const;

    Bounds bounds() const override;

private:
    std::vector<Vector3> positions;
};

}  // namespace engine
