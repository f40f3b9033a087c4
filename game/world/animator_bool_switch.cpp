/*
 * Turns an animator bool into two opposite sets of shown objects, touching them only when the
 * state changes.
 */
#include "game/world/animator_bool_switch.h"

AnimatorBoolSwitch::~AnimatorBoolSwitch() = default;

void AnimatorBoolSwitch::Start() {
    LateUpdate();
}

void AnimatorBoolSwitch::LateUpdate() {
    engine::Animator* a = animator.Get();
    // A missing animator counts as off.
    const bool on = a && a->GetBool(parameter);
    // The initial -1 equals neither 0 nor 1, so the first pass always applies.
    if (applied == static_cast<int>(on)) return;
    Apply(on);
}

void AnimatorBoolSwitch::Apply(bool on) {
    applied = static_cast<int>(on);
    for (const auto& ref : whileOn)
        if (engine::GameObject* object = ref.Get()) object->SetActive(on);
    for (const auto& ref : whileOff)
        if (engine::GameObject* object = ref.Get()) object->SetActive(!on);
}
