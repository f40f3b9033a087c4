#pragma once
// Tween handles. A handle shares ownership of its tween's state, so it is safe to keep after
// the tween has ended: every control on a finished or killed tween (or an empty handle) does
// nothing, and the queries answer as for a dead tween. A handle is awaitable: a routine's
// `co_await tween` and a task's `co_await tween` resume once it has completed or been killed.
//
// Settings chain and take effect at the tween's start (after its delay): ease, delay, loops,
// relative, time-scale independence, target, link and the callbacks. Delay and loops of a
// tween inside a sequence are fixed when it is added; From only works before the start.
//
// The callbacks, in the order they can run within one update: OnStart (once, when the delay is
// over), OnStepComplete (each loop's end), OnUpdate (after each move), OnStepComplete and
// OnComplete (once, at the end), OnKill (when it is killed, including the kill that follows
// completion). A completed tween is killed unless SetAutoKill(false).
#include <functional>
#include <memory>

#include "engine/tween/ease.h"
#include "engine/tween/tween_record.h"

namespace engine {

class Object;

template <typename Self>
class TweenControls {
public:
    Self& SetEase(Ease ease);
    // The overshoot of Back eases or the amplitude of Elastic ones.
    Self& SetEase(Ease ease, float overshootOrAmplitude);
    Self& SetEase(Ease ease, float amplitude, float period);
    // A custom curve from [0, 1]; for an exact end it should give 1 at 1.
    Self& SetEase(EaseFunction curve);
    Self& SetDelay(float seconds);
    // `loops` -1 repeats for ever; 0 counts as 1. Yoyo plays every other loop backwards;
    // Incremental carries each loop on from where the last one ended.
    Self& SetLoops(int loops, LoopType type = LoopType::Restart);
    // The end is an offset from the value at the start.
    Self& SetRelative(bool relative = true);
    // True: moved by the unscaled delta, so it runs while the time scale is 0.
    Self& SetUpdate(bool ignoreTimeScale);
    Self& SetAutoKill(bool autoKill);
    // The target `Tweens::Kill(target)` finds it by; it is also linked to the target.
    Self& SetTarget(const Object& target);
    // Killed (or paused) with `target`. Tweens on a transform are linked to its object already.
    Self& SetLink(const Object& target, LinkBehaviour behaviour = LinkBehaviour::KillOnDestroy);
    // Plays from the given value to the current one; the given value is written at once.
    Self& From(bool relative = false);

    Self& OnStart(std::function<void()> callback);
    Self& OnUpdate(std::function<void()> callback);
    Self& OnStepComplete(std::function<void()> callback);
    Self& OnComplete(std::function<void()> callback);
    Self& OnKill(std::function<void()> callback);

    // With `complete`, it first jumps to its end, firing what it passes. A tween whose linked
    // object is gone is only killed: its end would reach into freed state.
    void Kill(bool complete = false) const;
    // Jumps to the end (the end of the current loop for infinite loops), firing what it passes.
    void Complete() const;
    void Pause() const;
    void Play() const;
    void TogglePause() const;
    // From the beginning, delay included unless asked otherwise; it plays even if paused.
    void Restart(bool includeDelay = true) const;

    bool Valid() const { return record != nullptr; }
    bool IsActive() const;
    bool IsPlaying() const;
    bool IsComplete() const;
    // Completed or killed (or an empty handle): what awaiting it waits for.
    bool IsDone() const;
    // Seconds played after the delay: in all loops, or in the current one.
    float Elapsed(bool includeLoops = true) const;
    // Infinite for infinite loops.
    float Duration(bool includeLoops = true) const;
    float Delay() const;
    int Loops() const;
    int CompletedLoops() const;

    const std::shared_ptr<detail::TweenRecord>& Record() const { return record; }

protected:
    TweenControls() = default;
    explicit TweenControls(std::shared_ptr<detail::TweenRecord> r) : record(std::move(r)) {}
    Self& self() { return static_cast<Self&>(*this); }

    std::shared_ptr<detail::TweenRecord> record;
};

class Tween : public TweenControls<Tween> {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenRecord> r) : TweenControls(std::move(r)) {}
};

using TweenHandle = Tween;

extern template class TweenControls<Tween>;

}  // namespace engine
