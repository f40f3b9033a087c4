/*
 * Keeps a list of Animator pointers and steps them once per frame. Each animator stores its own
 * slot number in systemIndex, so removal needs no search. A removal during a walk only blanks the
 * slot, and the gaps are closed once the walk ends.
 */
#include "engine/anim/animator_system.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/core/debug.h"

namespace engine {

AnimatorSystem::~AnimatorSystem() {
    // Animators that outlive the system get -1, the mark for "not listed", which Add requires
    // before it will list them again.
    for (Animator* a : animators)
        if (a) a->systemIndex = -1;
}

AnimatorSystem* AnimatorSystem::Find() {
    Runtime* r = Runtime::Current();
    return r ? r->GetSystem<AnimatorSystem>() : nullptr;
}

AnimatorSystem* AnimatorSystem::Get() {
    Runtime* r = Runtime::Current();
    if (!r) {
        Debug::LogError("Animators need a running frame loop");
        return nullptr;
    }
    if (AnimatorSystem* s = r->GetSystem<AnimatorSystem>()) return s;
    return &r->AddSystem<AnimatorSystem>();
}

void AnimatorSystem::Update() {
    const Runtime* r = Runtime::Current();
    if (!r) return;
    Advance(r->GetTime().frameDeltaTime, r->GetTime().unscaledDeltaTime);
}

void AnimatorSystem::Advance(float scaledDelta, float unscaledDelta) {
    // A call made from inside some animator's Step returns here, so a walk never nests.
    if (walking) return;
    walking = true;
    const size_t n = animators.size();
    // Indexing is needed because a Step may add animators, and growing the vector would invalidate
    // iterators.
    for (size_t i = 0; i < n; ++i) {
        Animator* a = animators[i];
        if (!a) continue;
        a->Step(a->updateMode == AnimatorUpdateMode::UnscaledTime ? unscaledDelta : scaledDelta);
    }
    walking = false;
    if (holes) Compact();
}

size_t AnimatorSystem::Count() const {
    return static_cast<size_t>(
        std::count_if(animators.begin(), animators.end(), [](Animator* a) { return a; }));
}

void AnimatorSystem::Add(Animator* animator) {
    if (animator->systemIndex >= 0) return;
    animator->systemIndex = static_cast<int>(animators.size());
    animators.push_back(animator);
}

void AnimatorSystem::Remove(Animator* animator) {
    const int i = animator->systemIndex;
    animator->systemIndex = -1;
    // The slot must still hold this animator before it is blanked.
    if (i < 0 || i >= static_cast<int>(animators.size()) || animators[static_cast<size_t>(i)] != animator)
        return;
    animators[static_cast<size_t>(i)] = nullptr;
    holes = true;
    if (!walking) Compact();
}

// Closes gaps in place and keeps the order: [A, null, C] becomes [A, C], and C's systemIndex drops
// from 2 to 1.
void AnimatorSystem::Compact() {
    holes = false;
    size_t w = 0;
    for (Animator* a : animators) {
        if (!a) continue;
        a->systemIndex = static_cast<int>(w);
        animators[w++] = a;
    }
    animators.resize(w);
}

}  // namespace engine
