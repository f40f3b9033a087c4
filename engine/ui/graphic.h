#pragma once
// Something a canvas draws: a colour, whether it takes pointers (`raycastTarget`), and a
// renderer colour that transitions (button tints, toggle marks) multiply in without touching the
// colour game code set. The drawer uses EffectiveColor; hit tests use Raycast.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/color.h"

namespace engine::ui {

class Canvas;
class RectTransform;

class Graphic : public Component {
public:
    Color GetColor() const { return color; }
    void SetColor(Color value) { color = value; }
    bool RaycastTarget() const { return raycastTarget; }
    void SetRaycastTarget(bool value) { raycastTarget = value; }
    Color RendererColor() const { return rendererColor; }
    void SetRendererColor(Color value) { rendererColor = value; }
    void SetRendererAlpha(float alpha) { rendererColor.a = alpha; }

    RectTransform& rectTransform();
    // The nearest canvas at or above this object, or null when it is on none.
    Canvas* canvas() const;

    // The colour times the renderer colour, its alpha times the CanvasGroups' alpha.
    Color EffectiveColor() const;

    // Whether a screen point hits this graphic: inside its rectangle and every mask above it.
    virtual bool Raycast(Vector2 screenPoint);

    void Awake() override;

private:
    Color color = Colors::white;
    Color rendererColor = Colors::white;
    bool raycastTarget = true;
};

}  // namespace engine::ui
