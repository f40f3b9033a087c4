/*
 * Copies an animator bool to an object's active state, writing only on a difference; if either
 * reference is empty, nothing changes.
 */
#include "game/world/animator_bool_display.h"

AnimatorBoolDisplay::~AnimatorBoolDisplay() = default;

void AnimatorBoolDisplay::Apply() {
    const engine::Animator* source = animator.Get();
    engine::GameObject* object = shown.Get();
    if (!source || !object) return;
    const bool on = source->GetBool(parameter);
    if (object->ActiveSelf() != on) object->SetActive(on);
}
