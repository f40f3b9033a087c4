#pragma once
// The rectangle of an interface object, placed relative to its parent's rectangle.
//
// The anchors (0..1 of the parent's size, per axis) pin the rectangle to a point or stretch it
// along the parent; the pivot (0..1 of the rectangle's own size) is the point that sits at
// `anchoredPosition` from the anchors' reference point; `sizeDelta` is the size beyond what the
// anchors span. Lengths are in the parent's units: a root canvas maps its reference pixels to
// screen pixels (see CanvasScaler), and each object's Transform local scale scales it about its
// pivot. Rotation is not honoured: rectangles stay axis-aligned.
//
// Under a world-space root canvas (see Canvas) the root keeps the size it is given and is not
// placed by anchors: its Transform places it in the world. The "screen" rectangles below then
// read in the canvas's own plane (its units, origin at its pivot), and GetWorldCorners maps
// them into the world through the canvas's Transform.
//
// Rectangles are computed on demand through the parent RectTransforms, so they are always
// current. An object whose parent has no RectTransform is placed against the whole screen.
//
// The Transform local position is kept in step (the pivot relative to the parent's pivot, in
// the parent's units), so `transform().Position()` of an element under a root canvas is its
// pivot in screen pixels; writing the Transform's local position (a tween, a reparent that keeps
// the world position) moves `anchoredPosition` to match.
#include <array>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/rect.h"

namespace engine::ui {

class RectTransform : public Component {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };

    // The object's RectTransform, added when it has none.
    static RectTransform& Of(GameObject& object);

    Vector2 AnchorMin() const { return anchorMin; }
    Vector2 AnchorMax() const { return anchorMax; }
    Vector2 Pivot() const { return pivot; }
    Vector2 AnchoredPosition() const { return anchoredPosition; }
    Vector2 SizeDelta() const { return sizeDelta; }
    void SetAnchorMin(Vector2 value) { anchorMin = value; }
    void SetAnchorMax(Vector2 value) { anchorMax = value; }
    void SetAnchors(Vector2 min, Vector2 max) {
        anchorMin = min;
        anchorMax = max;
    }
    void SetPivot(Vector2 value) { pivot = value; }
    void SetAnchoredPosition(Vector2 value);
    void SetSizeDelta(Vector2 value) { sizeDelta = value; }
    // Edges relative to the anchors: lower-left and upper-right corners.
    Vector2 OffsetMin() const { return anchoredPosition - sizeDelta * pivot; }
    Vector2 OffsetMax() const { return anchoredPosition + sizeDelta * (Vector2(1.f) - pivot); }
    void SetOffsetMin(Vector2 value);
    void SetOffsetMax(Vector2 value);
    // Makes the size along `axis` exactly `size`, whatever the anchors span.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Fills the parent: anchors at the corners, no offsets.
    void Stretch();

    // In the object's own units, relative to its pivot.
    Rect GetRect();
    // In screen pixels, origin bottom-left (under a world-space canvas: in its plane).
    Rect GetWorldRect();
    // The rectangle's corners in world space: lower-left, upper-left, upper-right, lower-right.
    // Under an overlay canvas the world is the screen (pixels, z 0).
    std::array<Vector3, 4> GetWorldCorners();
    // Screen pixels per local unit along each axis (the product of the scales above).
    Vector2 GetWorldScale();
    // Where the pivot is, in screen pixels.
    Vector2 GetWorldPivot();

    // The RectTransform of the Transform parent, or null.
    RectTransform* ParentRect() const;

private:
    struct Space {
        Vector2 pivotWorld;  // the pivot in screen pixels
        Vector2 scale;       // screen pixels per local unit
        Vector2 size;        // in local units
        Vector2 pivot;
        const Transform* plane = nullptr;  // a world-space root canvas's, whose x-y plane holds the above
    };
    Space ComputeSpace();
    void DriveAsRootCanvas(Vector2 screen, float scaleFactor);
    void SyncLocalPosition(Vector2 localPivot);

    Vector2 anchorMin{0.5f};
    Vector2 anchorMax{0.5f};
    Vector2 pivot{0.5f};
    Vector2 anchoredPosition{0.f};
    Vector2 sizeDelta{100.f};
    Vector2 writtenLocal{0.f};  // the local position last written to the Transform
    bool localWritten = false;
};

class RectTransformUtility {
public:
    static bool RectangleContainsScreenPoint(RectTransform& rect, Vector2 screenPoint);
    // The point in the rectangle's own units (relative to its pivot); false when the rectangle
    // has no area to map into.
    static bool ScreenPointToLocalPointInRectangle(RectTransform& rect, Vector2 screenPoint, Vector2& local);
};

}  // namespace engine::ui
