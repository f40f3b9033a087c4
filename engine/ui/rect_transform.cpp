/*
 * Resolves anchors, pivot and offsets into rectangles by walking up the parents on each query.
 * ComputeSpace recurses until it meets a root canvas or an object whose parent has no
 * RectTransform, then each level derives its own space from its parent's; the rectangle getters
 * reshape that result. The walk also writes: it drives a screen-space root's fields and Transform,
 * and reconciles a child's local position with anchoredPosition. A getter can therefore change
 * state, and an outside write to a Transform is picked up at the next query.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"

namespace engine::ui {

namespace {
Vector2 ScreenSize() {
    return {static_cast<float>(std::max(1, Screen::Width())),
            static_cast<float>(std::max(1, Screen::Height()))};
}
}  // namespace

RectTransform& RectTransform::Of(GameObject& object) {
    if (auto* rect = object.GetComponent<RectTransform>()) return *rect;
    return *object.AddComponent<RectTransform>();
}

void RectTransform::SetAnchoredPosition(Vector2 value) {
    anchoredPosition = value;
    localWritten = false;  // this wins over whatever the Transform holds
}

// Moves the lower-left corner and keeps the upper-right one: with pivot 0.5, size 100 and position
// 0, going from -50 to -30 makes the size 80 and the position 10, so OffsetMax stays 50.
void RectTransform::SetOffsetMin(Vector2 value) {
    Vector2 offset = value - OffsetMin();
    sizeDelta -= offset;
    SetAnchoredPosition(anchoredPosition + offset * (Vector2(1.f) - pivot));
}

void RectTransform::SetOffsetMax(Vector2 value) {
    Vector2 offset = value - OffsetMax();
    sizeDelta += offset;
    SetAnchoredPosition(anchoredPosition + offset * pivot);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    int i = static_cast<int>(axis);
    RectTransform* parent = ParentRect();
    Vector2 parentSize = parent ? parent->GetRect().Size() : ScreenSize();
    // Takes off what the anchors already span: 200 wanted in a parent of 800 with anchors 0 and 1
    // stores -600.
    sizeDelta[i] = size - parentSize[i] * (anchorMax[i] - anchorMin[i]);
}

void RectTransform::Stretch() {
    anchorMin = Vector2(0.f);
    anchorMax = Vector2(1.f);
    sizeDelta = Vector2(0.f);
    SetAnchoredPosition(Vector2(0.f));
}

RectTransform* RectTransform::ParentRect() const {
    Transform* parent = gameObject().transform().Parent();
    return parent ? parent->gameObject().GetComponent<RectTransform>() : nullptr;
}

RectTransform::Space RectTransform::ComputeSpace() {
    const Vector2 screen = ScreenSize();
    if (Canvas* canvas = GetComponent<Canvas>(); canvas && canvas->IsRootCanvas()) {
        // The Transform places a world-space root; its rectangle is its own size about its pivot.
        if (canvas->GetRenderMode() == RenderMode::WorldSpace)
            return {Vector2(0.f), Vector2(1.f), sizeDelta, pivot, &transform()};
        float s = canvas->ScaleFactor();
        DriveAsRootCanvas(screen, s);
        return {pivot * screen, Vector2(s), screen / s, pivot};
    }
    RectTransform* parentRect = ParentRect();
    Space parent =
        parentRect ? parentRect->ComputeSpace() : Space{Vector2(0.f), Vector2(1.f), screen, Vector2(0.f)};
    Vector2 span = anchorMax - anchorMin;
    Vector2 size = parent.size * span + sizeDelta;
    // Measured from the parent's pivot: with a parent 800 wide, its pivot at 0.5 and both anchors
    // at 1, the reference is -400 + 800 = 400, the right edge.
    Vector2 anchorReference = -parent.pivot * parent.size + parent.size * (anchorMin + span * pivot);
    // Must precede the use of anchoredPosition below, since it may rewrite it from the Transform.
    if (parentRect) SyncLocalPosition(anchorReference);
    Vector2 localPivot = anchorReference + anchoredPosition;
    Vector3 localScale = transform().LocalScale();
    return {parent.pivotWorld + parent.scale * localPivot, parent.scale * Vector2(localScale.x, localScale.y),
            size, pivot, parent.plane};
}

void RectTransform::DriveAsRootCanvas(Vector2 screen, float scaleFactor) {
    anchorMin = anchorMax = Vector2(0.f);
    sizeDelta = screen / scaleFactor;
    anchoredPosition = pivot * screen;
    Transform& t = transform();
    Vector3 position(anchoredPosition.x, anchoredPosition.y, t.Position().z);
    Vector3 parentScale = t.Parent() ? t.Parent()->LossyScale() : Vec3::one;
    auto divide = [](float a, float b) { return b != 0.f ? a / b : a; };
    if (t.Parent())
        t.SetPosition(position);
    else
        t.SetLocalPosition(position);
    // Cancels the parents' scale so that the canvas ends at scaleFactor: 2 under a parent scaled 4
    // becomes 0.5. A zero parent scale leaves the factor undivided.
    t.SetLocalScale(
        {divide(scaleFactor, parentScale.x), divide(scaleFactor, parentScale.y), t.LocalScale().z});
}

void RectTransform::SyncLocalPosition(Vector2 anchorReference) {
    Vector3 local = transform().LocalPosition();
    // A local position that differs from the last one written here came from elsewhere and wins:
    // with a reference of 400 and 350 written, a tween to 300 turns anchoredPosition from -50 into
    // -100. When only the reference has moved, anchoredPosition is kept and the Transform follows.
    if (localWritten && (local.x != writtenLocal.x || local.y != writtenLocal.y))
        anchoredPosition = Vector2(local.x, local.y) - anchorReference;
    Vector2 wanted = anchorReference + anchoredPosition;
    if (wanted.x != local.x || wanted.y != local.y)
        transform().SetLocalPosition({wanted.x, wanted.y, local.z});
    writtenLocal = wanted;
    localWritten = true;
}

Rect RectTransform::GetRect() {
    Space s = ComputeSpace();
    Vector2 min = -s.pivot * s.size;
    return {min.x, min.y, s.size.x, s.size.y};
}

Rect RectTransform::GetWorldRect() {
    Space s = ComputeSpace();
    Vector2 size = s.size * s.scale;
    Vector2 a = s.pivotWorld - s.pivot * size;
    Vector2 b = a + size;
    // A negative scale swaps the corners, so they are sorted again.
    return Rect::MinMax(glm::min(a, b), glm::max(a, b));
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() {
    Space s = ComputeSpace();
    Vector2 size = s.size * s.scale;
    Vector2 a = s.pivotWorld - s.pivot * size;
    Vector2 b = a + size;
    Vector2 lo = glm::min(a, b), hi = glm::max(a, b);
    std::array<Vector3, 4> corners{Vector3(lo.x, lo.y, 0.f), Vector3(lo.x, hi.y, 0.f),
                                   Vector3(hi.x, hi.y, 0.f), Vector3(hi.x, lo.y, 0.f)};
    if (s.plane)
        for (Vector3& c : corners) c = s.plane->TransformPoint(c);
    return corners;
}

Vector2 RectTransform::GetWorldScale() {
    return ComputeSpace().scale;
}
Vector2 RectTransform::GetWorldPivot() {
    return ComputeSpace().pivotWorld;
}

bool RectTransformUtility::RectangleContainsScreenPoint(RectTransform& rect, Vector2 screenPoint) {
    return rect.GetWorldRect().Contains(screenPoint);
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(RectTransform& rect, Vector2 screenPoint,
                                                              Vector2& local) {
    Vector2 scale = rect.GetWorldScale();
    // A zero scale would mean dividing by zero; local is then left untouched.
    if (scale.x == 0.f || scale.y == 0.f) return false;
    local = (screenPoint - rect.GetWorldPivot()) / scale;
    return true;
}

}  // namespace engine::ui
