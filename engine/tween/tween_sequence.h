#pragma once
// A sequence: tweens, intervals and callbacks laid out on one timeline, played as one tween
// (with its own delay, loops, ease, callbacks and controls). A tween added to a sequence is
// owned and driven by it: it no longer runs on its own, and its own controls are ignored.
// Only tweens that have not started (and are in no other sequence) can be added, and only to a
// sequence that has not started; a sequence inside another one can no longer change.
//
// Times: Append puts a tween after everything so far; Join starts it with the last thing added;
// Insert at a given time; Prepend before everything (shifting the rest). A sequence has Linear
// ease unless set otherwise. Yoyo loops play the timeline backwards on every other pass:
// callbacks fire on the way back too, the children's own callbacks only when played forwards.
// Restart (and Incremental, which a timeline cannot carry on) rewinds the children each pass.
#include <functional>

#include "engine/tween/tween.h"

namespace engine {

class TweenSequence : public TweenControls<TweenSequence> {
public:
    TweenSequence() = default;
    explicit TweenSequence(std::shared_ptr<detail::TweenRecord> r) : TweenControls(std::move(r)) {}

    TweenSequence& Append(const Tween& tween);
    TweenSequence& Prepend(const Tween& tween);
    TweenSequence& Join(const Tween& tween);
    TweenSequence& Insert(float atPosition, const Tween& tween);
    TweenSequence& AppendInterval(float seconds);
    TweenSequence& PrependInterval(float seconds);
    TweenSequence& AppendCallback(std::function<void()> callback);
    TweenSequence& PrependCallback(std::function<void()> callback);
    TweenSequence& JoinCallback(std::function<void()> callback);
    TweenSequence& InsertCallback(float atPosition, std::function<void()> callback);

    // A sequence goes wherever a tween does (into another sequence, or awaited).
    operator Tween() const { return Tween(record); }

private:
    bool CanChange(const char* what) const;
    bool Adopt(const Tween& tween, double& extent);
    void Place(double at, detail::SequenceItem item, bool first = false);
};

extern template class TweenControls<TweenSequence>;

}  // namespace engine
