#pragma once
// The frame loop's animator facility: in its Update (after the components' Update) it steps
// every enabled Animator on an active object, in the order they were enabled, by the frame's
// scaled delta (unscaled for animators set so). Animators enabled during the walk are first
// stepped in the next frame; ones disabled or destroyed during it are skipped at once.
//
// Created on demand by the first animator enabled in the current runtime. Where that may
// happen inside another system's Update (a tween's callback, say), create it up front with
// `Install()`: the runtime's system list must not grow while it is being walked.
#include <cstddef>
#include <vector>

#include "engine/core/runtime.h"

namespace engine {

class Animator;

class AnimatorSystem : public RuntimeSystem {
public:
    ~AnimatorSystem() override;

    static AnimatorSystem* Find();
    static AnimatorSystem* Get();
    static AnimatorSystem* Install() { return Get(); }

    void Update() override;
    // Steps every animator by these deltas; what Update does with the frame's.
    void Advance(float scaledDelta, float unscaledDelta);
    size_t Count() const;

private:
    friend class Animator;
    void Add(Animator* animator);
    void Remove(Animator* animator);
    void Compact();

    std::vector<Animator*> animators;
    bool walking = false;
    bool holes = false;
};

}  // namespace engine
