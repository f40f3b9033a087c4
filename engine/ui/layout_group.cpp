/*
 * Lays out a group's children in two stages. Each axis is first planned into a Placement list from
 * the children's sizes, then ApplyLayout writes the places that differ from those remembered in
 * `written`. Planning treats the stacking axis and the one across it differently: sizes add up
 * along the first, while the largest counts across the second. The same totals answer a parent's
 * size queries and drive the squeezing and stretching here.
 */
#include "engine/ui/layout_group.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/layout_utility.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

namespace {
// Clamps as the layout rules are written: below `lo` gives lo, else above `hi` gives hi.
float ClampLowFirst(float v, float lo, float hi) {
    // When `lo` exceeds `hi` the result is never below `lo`, so a minimum beats a smaller
    // preferred size; std::clamp is undefined for such bounds.
    return v < lo ? lo : (v > hi ? hi : v);
}
}  // namespace

std::vector<RectTransform*> LayoutGroup::LayoutChildren() {
    std::vector<RectTransform*> out;
    for (Transform* t : transform().Children()) {
        GameObject& go = t->gameObject();
        if (!go.ActiveInHierarchy() || go.IsDestroying()) continue;
        auto* rect = go.GetComponent<RectTransform>();
        if (rect && !LayoutUtility::IgnoresLayout(*rect)) out.push_back(rect);
    }
    return out;
}

float LayoutGroup::AlignmentOnAxis(int axis) const {
    return axis == 0 ? HorizontalFraction(childAlignment) : VerticalFraction(childAlignment);
}

LayoutGroup::Sizes LayoutGroup::ChildSizes(RectTransform& child, int axis) const {
    Sizes s;
    if (controlSize[axis]) {
        s.min = LayoutUtility::GetMinSize(child, axis);
        s.preferred = LayoutUtility::GetPreferredSize(child, axis);
        s.flexible = LayoutUtility::GetFlexibleSize(child, axis);
    } else {
        // Equal minimum and preferred sizes mean an uncontrolled child's slot is never squeezed,
        // though force expand can still widen it.
        s.min = s.preferred = child.GetRect().Size()[axis];
    }
    if (forceExpand[axis]) s.flexible = std::max(s.flexible, 1.f);
    return s;
}

LayoutGroup::Sizes LayoutGroup::Totals(int axis, const std::vector<RectTransform*>& children) const {
    const float pad = PaddingAlong(axis);
    // True for the width of a vertical group and the height of a horizontal one.
    const bool across = IsVertical() != (axis == 1);
    Sizes total{pad, pad, 0.f};
    for (RectTransform* child : children) {
        Sizes s = ChildSizes(*child, axis);
        if (across) {
            total.min = std::max(s.min + pad, total.min);
            total.preferred = std::max(s.preferred + pad, total.preferred);
            total.flexible = std::max(s.flexible, total.flexible);
        } else {
            total.min += s.min + spacing;
            total.preferred += s.preferred + spacing;
            total.flexible += s.flexible;
        }
    }
    // Each child added one spacing, but gaps lie only between children. Three 50-wide children
    // with spacing 10 and padding 20 give 20 + 180 - 10 = 190.
    if (!across && !children.empty()) {
        total.min -= spacing;
        total.preferred -= spacing;
    }
    total.preferred = std::max(total.min, total.preferred);
    return total;
}

float LayoutGroup::TotalMinSize(int axis) {
    return Totals(axis & 1, LayoutChildren()).min;
}
float LayoutGroup::TotalPreferredSize(int axis) {
    return Totals(axis & 1, LayoutChildren()).preferred;
}
float LayoutGroup::TotalFlexibleSize(int axis) {
    return Totals(axis & 1, LayoutChildren()).flexible;
}

float LayoutGroup::StartOffset(int axis, float requiredWithoutPadding, float available) const {
    float surplus = available - (requiredWithoutPadding + PaddingAlong(axis));
    // The surplus may be negative: content that overflows by 40 with fraction 0.5 starts 20 before
    // the padding edge.
    return PaddingStart(axis) + surplus * AlignmentOnAxis(axis);
}

void LayoutGroup::PlaceAlongAxis(int axis, const std::vector<RectTransform*>& children,
                                 std::vector<Placement>& out) {
    const float available = rectTransform().GetRect().Size()[axis];
    const float alignment = AlignmentOnAxis(axis);
    const bool across = IsVertical() != (axis == 1);
    if (across) {
        const float inner = available - PaddingAlong(axis);
        for (size_t i = 0; i < children.size(); ++i) {
            Sizes s = ChildSizes(*children[i], axis);
            float required = ClampLowFirst(inner, s.min, s.flexible > 0.f ? available : s.preferred);
            float start = StartOffset(axis, required, available);
            if (controlSize[axis]) {
                out[i].position[axis] = start;
                out[i].size[axis] = required;
            } else {
                float actual = children[i]->GetRect().Size()[axis];
                // The child keeps its own size and is aligned within the slot it would otherwise
                // have filled.
                out[i].position[axis] = start + (required - actual) * alignment;
                out[i].size[axis] = actual;
            }
        }
        return;
    }
    Sizes total = Totals(axis, children);
    float position = PaddingStart(axis);
    float flexibleMultiplier = 0.f;
    float minToPreferred = 0.f;
    float surplus = available - total.preferred;
    if (surplus > 0.f) {
        // With nothing flexible the whole row shifts by the alignment. Otherwise the surplus is
        // shared: 300 available, 200 preferred and a flexible total of 2 widen a child of flexible
        // 1 by 50.
        if (total.flexible == 0.f)
            position = StartOffset(axis, total.preferred - PaddingAlong(axis), available);
        else
            flexibleMultiplier = surplus / total.flexible;
    }
    // Equal totals would divide by zero. With minimum 100, preferred 200 and 150 available, the
    // factor is 0.5 and each child gets a size halfway between its two.
    if (total.min != total.preferred)
        minToPreferred = Mathf::Clamp01((available - total.min) / (total.preferred - total.min));
    for (size_t i = 0; i < children.size(); ++i) {
        Sizes s = ChildSizes(*children[i], axis);
        float size =
            Mathf::LerpUnclamped(s.min, s.preferred, minToPreferred) + s.flexible * flexibleMultiplier;
        if (controlSize[axis]) {
            out[i].position[axis] = position;
            out[i].size[axis] = size;
        } else {
            float actual = children[i]->GetRect().Size()[axis];
            out[i].position[axis] = position + (size - actual) * alignment;
            out[i].size[axis] = actual;
        }
        // Advances by the slot, not the child's actual size, so uncontrolled children still spread
        // evenly.
        position += size + spacing;
    }
}

bool LayoutGroup::ApplyLayout() {
    std::vector<RectTransform*> children = LayoutChildren();
    std::vector<Placement> places(children.size());
    // Both axes are planned before any child is written, because uncontrolled children are
    // measured from their current rectangles.
    PlaceAlongAxis(0, children, places);
    PlaceAlongAxis(1, children, places);

    std::vector<Written> next;
    bool changed = false;
    for (size_t i = 0; i < children.size(); ++i) {
        RectTransform& child = *children[i];
        const Placement& p = places[i];
        next.push_back({Ref<RectTransform>(&child), p});
        auto old = std::find_if(written.begin(), written.end(),
                                [&](const Written& w) { return w.child.Get() == &child; });
        // A child with no earlier entry counts as changed and is written.
        bool same =
            old != written.end() && old->placement.position == p.position && old->placement.size == p.size;
        if (same && !dirty) continue;
        Vector2 pivot = child.Pivot();
        child.SetAnchors({0.f, 1.f}, {0.f, 1.f});
        child.SetSizeDelta(p.size);
        // Converts an upper-left, y-down place to a pivot position with y up. Place (10, 20), size
        // (100, 40) and a centred pivot give (60, -40).
        child.SetAnchoredPosition(
            {p.position.x + p.size.x * pivot.x, -p.position.y - p.size.y * (1.f - pivot.y)});
        changed = true;
    }
    // Replacing the whole list forgets children that left the layout, so one that returns is
    // written again.
    written.swap(next);
    dirty = false;
    return changed;
}

}  // namespace engine::ui
