/*
 * Turns each rule's yes or no, read from the animator, into visibility, colour and scale, leaving
 * alone whatever the rule doesn't set.
 */
#include "game/screens/animator_look.h"

#include "engine/core/transform.h"

bool AnimatorLook::Holds(const Rule& rule) const {
    const engine::Animator* a = animator.Get();
    // Without a ready animator no rule holds, so the off look is applied.
    if (!a || !a->IsInitialized()) return false;
    if (rule.isState) return a->GetCurrentStateInfo().IsName(rule.parameter);
    return a->GetBool(rule.parameter);
}

void AnimatorLook::Apply() {
    for (const Rule& rule : rules) {
        const bool on = Holds(rule);
        // Switches the object only on a change, since this runs every frame.
        if (engine::GameObject* object = rule.shown.Get(); object && object->ActiveSelf() != on)
            object->SetActive(on);
        if (engine::ui::Graphic* g = rule.graphic.Get()) {
            const std::optional<engine::Color>& colour = on ? rule.onColor : rule.offColor;
            if (colour) g->SetColor(*colour);
        }
        if (engine::GameObject* object = rule.scaled.Get()) {
            const std::optional<engine::Vector3>& scale = on ? rule.onScale : rule.offScale;
            if (scale) object->transform().SetLocalScale(*scale);
        }
    }
}
