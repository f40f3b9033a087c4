#pragma once
// The frame loop's tween facility. Each frame, in its Update (after the components' Update),
// it moves every playing tween on by the frame's scaled delta, or the unscaled one for tweens
// set to ignore the time scale. A tween linked to a destroyed object is killed before it would
// write; a completed one is killed unless it was set not to be.
//
// The walk is over the tweens there were when it began: tweens made by callbacks during it
// join afterwards and first move in the next frame; kills during it take effect at once.
//
// Capacity: storage for 200 tweeners and 50 sequences is reserved up front; going past it
// grows the storage and logs one warning, so a game sets its own numbers at start-up.
//
// Created on demand by the first tween made in the current runtime. Where the first tween may
// be made from another system's Update (an animation event, say), create it up front with
// `Install()`: the runtime's system list must not grow while it is being walked.
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/tween/tween_record.h"

namespace engine {

class TweenManager : public RuntimeSystem {
public:
    static constexpr int kDefaultTweeners = 200;
    static constexpr int kDefaultSequences = 50;

    TweenManager();
    ~TweenManager() override;

    // The current runtime's manager, or null when it has none (or there is no runtime).
    static TweenManager* Find();
    // The current runtime's manager, created when missing; null (logged) with no runtime.
    static TweenManager* Get();
    static TweenManager* Install() { return Get(); }

    void SetCapacity(int tweeners, int sequences);
    int TweenerCapacity() const { return tweenerCapacity; }
    int SequenceCapacity() const { return sequenceCapacity; }

    void Update() override;
    // One step of every tween, by the given deltas; what Update does with the frame's.
    void Advance(float scaledDelta, float unscaledDelta);

    void Add(std::shared_ptr<detail::TweenRecord> record);
    // Kills the top-level tweens whose target is `target`; returns how many.
    int Kill(const Object* target, bool complete);
    int KillAll(bool complete);
    bool IsTweening(const Object* target) const;
    // Live tweens, top-level or inside sequences.
    int ActiveTweeners() const;
    int ActiveSequences() const;

private:
    template <typename F>
    int KillWhere(bool complete, F&& match);
    void Compact();
    void Merge();

    std::vector<std::shared_ptr<detail::TweenRecord>> records;
    std::vector<std::shared_ptr<detail::TweenRecord>> joining;  // made during the walk
    int tweenerCapacity = kDefaultTweeners;
    int sequenceCapacity = kDefaultSequences;
    int tweeners = 0;  // records held, killed ones until they are dropped
    int sequences = 0;
    bool walking = false;
    bool warnedCapacity = false;
};

}  // namespace engine
