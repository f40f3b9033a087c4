#pragma once
// A component that sizes or places rectangles (layout groups, content size fitters). The
// UiSystem applies every enabled controller, parents before children, before hit tests and
// after LateUpdate.
#include "engine/core/component.h"

namespace engine::ui {

class RectTransform;

class LayoutController : public Component {
public:
    // Applies the layout; returns whether any rectangle changed.
    virtual bool ApplyLayout() = 0;
    // Among controllers on one object, lower runs first (a fitter sizes before a group places).
    virtual int LayoutPhase() const = 0;
    // Makes the next pass apply the layout even where its inputs look unchanged.
    void SetLayoutDirty() { dirty = true; }

    RectTransform& rectTransform();

    void OnEnable() override;
    void OnDisable() override;

protected:
    bool dirty = true;
};

}  // namespace engine::ui
