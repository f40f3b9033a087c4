/*
 * Implements the chainable settings, controls and queries shared by single tweens and sequences. A
 * handle holds only a shared record, and the calls here read or change that record; killing,
 * completing and restarting are handed on to functions in detail. Settings and controls first
 * check that the record is active, then refuse with a warning what its state rules out: delay,
 * loops and playback control for a nested tween, and delay, relative and From for a started one.
 * Queries also accept an empty handle, answering zero or false, or true for IsDone.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/component.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/tween/tween_sequence.h"

namespace engine {

namespace {

void WarnNested(const char* what) {
    Debug::LogWarning(std::string(what) + ": a tween inside a sequence is controlled by its sequence");
}

// Fails for an empty handle and for a killed tween. A completed tween that is still active passes,
// so it can be given new settings or restarted.
bool Settable(const std::shared_ptr<detail::TweenRecord>& r) {
    return r && r->active;
}

// Written as a test for v > 0 so that NaN also becomes 0; std::max(v, 0.f) would hand the NaN
// back.
float NonNegative(float v) {
    return v > 0.f ? v : 0.f;
}

}  // namespace

template <typename Self>
Self& TweenControls<Self>::SetEase(Ease ease) {
    return SetEase(ease, kEaseDefault, kEaseDefault);
}

template <typename Self>
Self& TweenControls<Self>::SetEase(Ease ease, float overshootOrAmplitude) {
    return SetEase(ease, overshootOrAmplitude, kEaseDefault);
}

// The two shorter enum overloads end here with kEaseDefault in the slots left out. That value is
// NaN, which is unequal even to itself, so code reading easeParam or easePeriod has to use
// std::isnan, not ==.
template <typename Self>
Self& TweenControls<Self>::SetEase(Ease ease, float amplitude, float period) {
    if (Settable(record)) {
        record->ease = ease;
        record->easeParam = amplitude;
        record->easePeriod = period;
        record->customEase = nullptr;
    }
    return self();
}

template <typename Self>
Self& TweenControls<Self>::SetEase(EaseFunction curve) {
    if (Settable(record)) record->customEase = std::move(curve);
    return self();
}

template <typename Self>
Self& TweenControls<Self>::SetDelay(float seconds) {
    if (!Settable(record)) return self();
    if (record->nested) {
        WarnNested("SetDelay");
    } else if (record->started) {
        Debug::LogWarning("SetDelay: the tween has already started");
    } else {
        record->delay = NonNegative(seconds);
    }
    return self();
}

template <typename Self>
Self& TweenControls<Self>::SetLoops(int loops, LoopType type) {
    if (!Settable(record)) return self();
    if (record->nested) {
        WarnNested("SetLoops");
        return self();
    }
    // -5 becomes -1, 0 becomes 1 and 3 stays 3, so a record set here holds either -1 or a count of
    // at least 1.
    record->loops = loops < 0 ? -1 : std::max(loops, 1);
    record->loopType = type;
    return self();
}

template <typename Self>
Self& TweenControls<Self>::SetRelative(bool relative) {
    if (!Settable(record)) return self();
    // From takes its own relative argument and settles start and end at once, so after it this
    // flag is refused just as it is after the start.
    if (record->started || record->fromCaptured)
        Debug::LogWarning("SetRelative: the tween's start values are already in");
    else
        record->relative = relative;
    return self();
}

template <typename Self>
Self& TweenControls<Self>::SetUpdate(bool ignoreTimeScale) {
    if (Settable(record)) record->ignoreTimeScale = ignoreTimeScale;
    return self();
}

template <typename Self>
Self& TweenControls<Self>::SetAutoKill(bool autoKill) {
    if (Settable(record)) record->autoKill = autoKill;
    return self();
}

// Goes through SetLink with its default behaviour, so it replaces an earlier link and resets the
// behaviour to KillOnDestroy. To combine a target with another behaviour, call SetLink after
// SetTarget.
template <typename Self>
Self& TweenControls<Self>::SetTarget(const Object& target) {
    if (!Settable(record)) return self();
    record->target = &target;
    return SetLink(target);
}

template <typename Self>
Self& TweenControls<Self>::SetLink(const Object& target, LinkBehaviour behaviour) {
    if (!Settable(record)) return self();
    using Kind = detail::TweenRecord::LinkKind;
    record->link = target.GetAnchor();
    record->linkBehaviour = behaviour;
    if (dynamic_cast<const GameObject*>(&target))
        record->linkKind = Kind::GameObject;
    else if (dynamic_cast<const Component*>(&target))
        record->linkKind = Kind::Component;
    else
        record->linkKind = Kind::Other;
    return self();
}

// With a value now at 2 and an end of 5, a plain tween's From() writes 5 and plays to 2;
// From(true) writes 2 + 5 = 7 and plays to 2.
template <typename Self>
Self& TweenControls<Self>::From(bool relative) {
    if (!Settable(record)) return self();
    if (!record->plugin) {
        Debug::LogWarning("From: only a tween of a value can play from another value");
    } else if (record->started || record->fromCaptured) {
        Debug::LogWarning("From: the tween's start values are already in");
    } else {
        // Set even when the target is gone and nothing is captured, so a later From or SetRelative
        // is refused either way.
        record->fromCaptured = true;
        if (record->plugin->TargetAlive()) record->plugin->CaptureFrom(relative);
    }
    return self();
}

// Each event has room for one callback: a second call replaces the first, and an empty function
// removes it. The same holds for the four setters below.
template <typename Self>
Self& TweenControls<Self>::OnStart(std::function<void()> callback) {
    if (Settable(record)) record->onStart = std::move(callback);
    return self();
}

template <typename Self>
Self& TweenControls<Self>::OnUpdate(std::function<void()> callback) {
    if (Settable(record)) record->onUpdate = std::move(callback);
    return self();
}

template <typename Self>
Self& TweenControls<Self>::OnStepComplete(std::function<void()> callback) {
    if (Settable(record)) record->onStepComplete = std::move(callback);
    return self();
}

template <typename Self>
Self& TweenControls<Self>::OnComplete(std::function<void()> callback) {
    if (Settable(record)) record->onComplete = std::move(callback);
    return self();
}

template <typename Self>
Self& TweenControls<Self>::OnKill(std::function<void()> callback) {
    if (Settable(record)) record->onKill = std::move(callback);
    return self();
}

template <typename Self>
void TweenControls<Self>::Kill(bool complete) const {
    if (!Settable(record)) return;
    if (record->nested) {
        WarnNested("Kill");
        return;
    }
    auto keep = record;  // the callbacks may drop the last other handle
    detail::Kill(*keep, complete);
}

template <typename Self>
void TweenControls<Self>::Complete() const {
    if (!Settable(record)) return;
    if (record->nested) {
        WarnNested("Complete");
        return;
    }
    auto keep = record;
    detail::Complete(*keep);
}

template <typename Self>
void TweenControls<Self>::Pause() const {
    if (!Settable(record)) return;
    if (record->nested)
        WarnNested("Pause");
    else
        record->playing = false;
}

template <typename Self>
void TweenControls<Self>::Play() const {
    if (!Settable(record)) return;
    if (record->nested)
        WarnNested("Play");
    else
        record->playing = true;
}

// The nested check is left to Pause and Play, so a nested tween's warning names one of those.
template <typename Self>
void TweenControls<Self>::TogglePause() const {
    if (!Settable(record)) return;
    if (record->playing)
        Pause();
    else
        Play();
}

template <typename Self>
void TweenControls<Self>::Restart(bool includeDelay) const {
    if (!Settable(record)) return;
    if (record->nested) {
        WarnNested("Restart");
        return;
    }
    auto keep = record;
    detail::Restart(*keep, includeDelay);
}

template <typename Self>
bool TweenControls<Self>::IsActive() const {
    return record && record->active;
}

template <typename Self>
bool TweenControls<Self>::IsPlaying() const {
    if (!record || !record->active) return false;
    if (record->nested) {
        // A nested tween answers for the sequence that holds it, not from its own flags. The
        // reference to the parent is weak, so a sequence already freed gives false.
        auto parent = record->parent.lock();
        return parent && parent->active && parent->playing && !parent->complete;
    }
    return record->playing && !record->complete;
}

template <typename Self>
bool TweenControls<Self>::IsComplete() const {
    return record && record->complete;
}

// A dead link counts as done even before the manager's next step kills the tween.
template <typename Self>
bool TweenControls<Self>::IsDone() const {
    return !record || !record->active || record->complete || record->LinkDead();
}

template <typename Self>
float TweenControls<Self>::Elapsed(bool includeLoops) const {
    if (!record) return 0.f;
    const double full = record->FullDuration();
    // During the delay the difference is negative and clamps to 0; past the end it stays at the
    // full duration.
    const double p = std::clamp(record->time - record->delay, 0.0, full);
    if (includeLoops || record->duration <= 0.0) return static_cast<float>(p);
    // At its end a finite tween reports a whole loop. With a duration of 2, p = 5 gives 5 - 2 * 2
    // = 1 below, but p = 6 would give 0 there instead of 2.
    if (record->loops > 0 && p >= full) return static_cast<float>(record->duration);
    return static_cast<float>(p - std::floor(p / record->duration) * record->duration);
}

template <typename Self>
float TweenControls<Self>::Duration(bool includeLoops) const {
    if (!record) return 0.f;
    return static_cast<float>(includeLoops ? record->FullDuration() : record->duration);
}

template <typename Self>
float TweenControls<Self>::Delay() const {
    return record ? static_cast<float>(record->delay) : 0.f;
}

template <typename Self>
int TweenControls<Self>::Loops() const {
    return record ? record->loops : 0;
}

template <typename Self>
int TweenControls<Self>::CompletedLoops() const {
    if (!record) return 0;
    // A zero-length tween can't be divided into loops, so it counts none until complete and then
    // all of them; infinite loops, stored as -1, count as 1.
    if (record->duration <= 0.0) return record->complete ? std::max(record->loops, 1) : 0;
    const double p = std::max(0.0, record->time - record->delay);
    // The small addition makes up for rounding at a loop's end: 0.3 / 0.1 comes out just under 3
    // in doubles, and a bare floor would report 2.
    double k = std::floor(p / record->duration + 1e-9);
    if (record->loops > 0) k = std::min(k, static_cast<double>(record->loops));
    // Endless loops have no cap of their own, and converting a double beyond int's range is
    // undefined, so the limit comes before the cast.
    return static_cast<int>(std::min(k, static_cast<double>(std::numeric_limits<int>::max())));
}

// The member bodies are in this source file, so the handle types get their code from these two
// lines. A new handle type built on TweenControls needs its own line here, or its calls won't
// link.
template class TweenControls<Tween>;
template class TweenControls<TweenSequence>;

}  // namespace engine
