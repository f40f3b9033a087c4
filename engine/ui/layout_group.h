#pragma once
// Rows and columns: a HorizontalLayoutGroup places its active children left to right, a
// VerticalLayoutGroup top to bottom, inside the padding, `spacing` apart, aligned by
// `childAlignment`. Children are pinned to the group's upper-left corner.
//
// Along the row, a child takes its own size, or with childControl{Width,Height} its preferred
// size (see LayoutUtility), squeezed toward its minimum when the row is too short and widened by
// its flexible share when there is room; childForceExpand gives every child a flexible share of
// at least 1, so the row fills the group. Across the row a controlled child takes the inner
// size, clamped to its minimum and (unless flexible) its preferred size. The group's own sizes
// (for a parent group or a ContentSizeFitter) sum its children's.
//
// A pass writes a child only when its computed place changed since the group last wrote it
// (or the group was marked dirty), so a tween on a child holds until the layout changes.
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/layout_controller.h"
#include "engine/ui/text_anchor.h"

namespace engine::ui {

struct RectOffset {
    float left = 0.f, right = 0.f, top = 0.f, bottom = 0.f;
    float Horizontal() const { return left + right; }
    float Vertical() const { return top + bottom; }
};

class LayoutGroup : public LayoutController {
public:
    const RectOffset& Padding() const { return padding; }
    void SetPadding(const RectOffset& value) {
        padding = value;
        dirty = true;
    }
    float Spacing() const { return spacing; }
    void SetSpacing(float value) {
        spacing = value;
        dirty = true;
    }
    TextAnchor ChildAlignment() const { return childAlignment; }
    void SetChildAlignment(TextAnchor value) {
        childAlignment = value;
        dirty = true;
    }
    bool ChildControlWidth() const { return controlSize[0]; }
    bool ChildControlHeight() const { return controlSize[1]; }
    void SetChildControlWidth(bool value) {
        controlSize[0] = value;
        dirty = true;
    }
    void SetChildControlHeight(bool value) {
        controlSize[1] = value;
        dirty = true;
    }
    bool ChildForceExpandWidth() const { return forceExpand[0]; }
    bool ChildForceExpandHeight() const { return forceExpand[1]; }
    void SetChildForceExpandWidth(bool value) {
        forceExpand[0] = value;
        dirty = true;
    }
    void SetChildForceExpandHeight(bool value) {
        forceExpand[1] = value;
        dirty = true;
    }

    // From the children, along an axis (0 horizontal, 1 vertical).
    float TotalMinSize(int axis);
    float TotalPreferredSize(int axis);
    float TotalFlexibleSize(int axis);

    // The active children the group places.
    std::vector<RectTransform*> LayoutChildren();

    bool ApplyLayout() override;
    int LayoutPhase() const override { return 1; }

protected:
    virtual bool IsVertical() const = 0;

private:
    struct Sizes {
        float min = 0.f, preferred = 0.f, flexible = 0.f;
    };
    struct Placement {
        Vector2 position{0.f};  // from the group's upper-left corner, x right and y down
        Vector2 size{0.f};
    };
    struct Written {
        Ref<RectTransform> child;
        Placement placement;
    };
    Sizes ChildSizes(RectTransform& child, int axis) const;
    Sizes Totals(int axis, const std::vector<RectTransform*>& children) const;
    void PlaceAlongAxis(int axis, const std::vector<RectTransform*>& children, std::vector<Placement>& out);
    float StartOffset(int axis, float requiredWithoutPadding, float available) const;
    float PaddingAlong(int axis) const { return axis == 0 ? padding.Horizontal() : padding.Vertical(); }
    float PaddingStart(int axis) const { return axis == 0 ? padding.left : padding.top; }
    float AlignmentOnAxis(int axis) const;

    RectOffset padding;
    float spacing = 0.f;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool controlSize[2] = {true, true};
    bool forceExpand[2] = {true, true};
    std::vector<Written> written;
};

class HorizontalLayoutGroup : public LayoutGroup {
protected:
    bool IsVertical() const override { return false; }
};

class VerticalLayoutGroup : public LayoutGroup {
protected:
    bool IsVertical() const override { return true; }
};

}  // namespace engine::ui
