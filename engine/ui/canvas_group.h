#pragma once
// Settings shared by a subtree: an alpha that multiplies every graphic's, whether its
// selectables respond (`interactable`) and whether its graphics take pointers at all
// (`blocksRaycasts`). Groups combine down the hierarchy (alphas multiply, the flags must all
// be on) until a group that ignores its parents. A non-interactable group still blocks the
// pointer, as in a component engine: a fading popup keeps taps off what lies beneath.
#include "engine/core/component.h"

namespace engine::ui {

class CanvasGroup : public Component {
public:
    struct State {
        float alpha = 1.f;
        bool interactable = true;
        bool blocksRaycasts = true;
    };

    float Alpha() const { return alpha; }
    void SetAlpha(float value);  // clamped to 0..1
    bool Interactable() const { return interactable; }
    void SetInteractable(bool value) { interactable = value; }
    bool BlocksRaycasts() const { return blocksRaycasts; }
    void SetBlocksRaycasts(bool value) { blocksRaycasts = value; }
    bool IgnoreParentGroups() const { return ignoreParentGroups; }
    void SetIgnoreParentGroups(bool value) { ignoreParentGroups = value; }

    // What the enabled groups on `object` and above it add up to.
    static State Resolve(const GameObject& object);

private:
    float alpha = 1.f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

}  // namespace engine::ui
