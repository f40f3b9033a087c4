#pragma once
// The root of a tree of interface widgets, in one of two modes:
//
//   ScreenSpaceOverlay  the canvas covers the whole screen, drawn over the 3D view. Overlay
//                       roots draw (and take pointers) in ascending `sortingOrder`; with equal
//                       orders the canvas created later is on top.
//   WorldSpace          a label standing in the 3D world. Its RectTransform keeps the size it is
//                       given (in its own units) and is never driven by the screen; the canvas's
//                       Transform places it (position at the pivot, rotation, scale: a 200 x 60
//                       rectangle at scale 0.05 is 10 x 3 world units in the Transform's local
//                       x-y plane, seen from its front when looking along its forward). Layout
//                       inside works as for overlay canvases. The drawer draws them before every
//                       overlay, back to front by distance from the camera, and their sorting
//                       order is not used; pointers hit them the same way (under every overlay,
//                       nearer over farther), the ray from the picture's camera met with the
//                       canvas's plane, so a button standing in the world can be pressed.
//
// Inside a canvas, parents draw before their children and earlier siblings before later ones,
// so the last in that order is the top-most. A canvas under another canvas lays out and draws as
// part of its root (its own mode and sorting order are not used).
#include <vector>

#include "engine/core/component.h"

namespace engine::ui {

class Graphic;
class RectTransform;

enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

class Canvas : public Component {
public:
    RenderMode GetRenderMode() const { return renderMode; }
    void SetRenderMode(RenderMode mode) { renderMode = mode; }
    int SortingOrder() const { return sortingOrder; }
    void SetSortingOrder(int value) { sortingOrder = value; }

    // No enabled canvas above this one.
    bool IsRootCanvas() const;
    // A root canvas in world space.
    bool IsWorldSpaceRoot() const { return renderMode == RenderMode::WorldSpace && IsRootCanvas(); }
    Canvas& RootCanvas();
    // Screen pixels per reference pixel: the root's CanvasScaler's, else the canvas's own.
    float ScaleFactor() const;
    void SetScaleFactor(float value);

    RectTransform& rectTransform();

    // Active, enabled graphics under this canvas, back to front; a disabled canvas below hides
    // its subtree.
    std::vector<Graphic*> GraphicsInDrawOrder() const;
    // Active, enabled root canvases of the current runtime, both modes, in sorting order (the
    // drawer puts the world-space ones first, by distance).
    static std::vector<Canvas*> RootCanvasesInDrawOrder();
    // Brings every layout up to date now (layouts are otherwise rebuilt after LateUpdate and
    // before hit testing).
    static void ForceUpdateCanvases();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    float scaleFactor = 1.f;
};

}  // namespace engine::ui
