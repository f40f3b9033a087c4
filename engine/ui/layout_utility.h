#pragma once
// The layout sizes of a rectangle along an axis (0 horizontal, 1 vertical): those of an enabled
// layout group on it (from its children), overridden where an enabled LayoutElement sets them;
// 0 otherwise. The preferred size is never below the minimum.
namespace engine::ui {

class RectTransform;

class LayoutUtility {
public:
    static float GetMinSize(RectTransform& rect, int axis);
    static float GetPreferredSize(RectTransform& rect, int axis);
    static float GetFlexibleSize(RectTransform& rect, int axis);
    // Whether the layout groups leave the object alone.
    static bool IgnoresLayout(RectTransform& rect);
};

}  // namespace engine::ui
