#pragma once
// The root of a tree of interface widgets. Only screen-space overlay is modelled: a root canvas
// covers the whole screen, drawn over the 3D view. Root canvases draw (and take pointers) in
// ascending `sortingOrder`; with equal orders the canvas created later is on top. Inside a
// canvas, parents draw before their children and earlier siblings before later ones, so the
// last in that order is the top-most. A canvas under another canvas lays out and draws as part
// of its root (its own sorting order is not used).
#include <vector>

#include "engine/core/component.h"

namespace engine::ui {

class Graphic;
class RectTransform;

enum class RenderMode { ScreenSpaceOverlay };

class Canvas : public Component {
public:
    RenderMode GetRenderMode() const { return renderMode; }
    void SetRenderMode(RenderMode mode) { renderMode = mode; }
    int SortingOrder() const { return sortingOrder; }
    void SetSortingOrder(int value) { sortingOrder = value; }

    // No enabled canvas above this one.
    bool IsRootCanvas() const;
    Canvas& RootCanvas();
    // Screen pixels per reference pixel: the root's CanvasScaler's, else the canvas's own.
    float ScaleFactor() const;
    void SetScaleFactor(float value);

    RectTransform& rectTransform();

    // Active, enabled graphics under this canvas, back to front; a disabled canvas below hides
    // its subtree.
    std::vector<Graphic*> GraphicsInDrawOrder() const;
    // Active, enabled root canvases of the current runtime, back to front.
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
