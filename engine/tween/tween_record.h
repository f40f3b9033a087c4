#pragma once
// The shared state behind a tween handle, and the functions that move it along its timeline.
// Game code uses the handles (tween.h) and the creators (tweens.h); this is their machinery.
//
// A record's local time runs from 0 through its delay and then its loops: [0, delay + duration
// * loops]. `Goto` moves it to any point of that range, forward or back, firing what it passes:
// OnStart the first time the delay is over, OnStepComplete at each loop's end, OnUpdate after
// each forward move, OnComplete at the end. A sequence's children are moved the same way, to
// the point of the sequence's playhead, so a sequence passed over in one big step fires every
// child's callbacks and its own in the order of their times.
//
// Callbacks may kill any tween, start new ones or destroy objects. Kill takes effect at once;
// Complete and Restart asked for from inside a tween's own callbacks run once they return.
// A killed record drops its closures as soon as none of them is running, which also breaks a
// cycle made by a callback that holds its own tween's handle.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/tween/ease.h"

namespace engine {

enum class LoopType { Restart, Yoyo, Incremental };

// What a tween does when the object it is linked to goes away or is deactivated.
enum class LinkBehaviour { KillOnDestroy, KillOnDisable, PauseOnDisable };

namespace detail {

// Reads and writes the value a tweener animates.
class TweenPlugin {
public:
    virtual ~TweenPlugin() = default;
    // False once the object whose value is written is gone: nothing is read or written then.
    virtual bool TargetAlive() const = 0;
    // Reads the start value as the tween starts; `relative` makes the given end an offset.
    virtual void Capture(bool relative) = 0;
    // From(): the current value becomes the end, the given one (an offset when `relative`) the
    // start, which is written at once.
    virtual void CaptureFrom(bool relative) = 0;
    // Writes the value at eased position e: exactly 0 writes the start and exactly 1 the end.
    // `cycle` is the number of incremental loops done before this one.
    virtual void Apply(float e, int cycle) = 0;
};

struct TweenRecord;

struct SequenceItem {
    double at = 0.0;                     // start on the sequence's timeline
    double extent = 0.0;                 // the child's delay and loops
    std::shared_ptr<TweenRecord> child;  // null for a callback or an interval
    std::function<void()> callback;
};

struct TweenRecord {
    bool isSequence = false;

    // Life.
    bool active = true;   // false once killed
    bool nested = false;  // owned and driven by a sequence
    std::weak_ptr<TweenRecord> parent;
    bool playing = true;
    bool started = false;  // the delay is over: start values are read, OnStart has run
    bool complete = false;
    bool fromCaptured = false;
    int depth = 0;  // Goto or callbacks of this record on the stack
    bool releasePending = false;
    enum class Pending {
        None,
        Complete,
        CompleteAndKill,
        Restart,
        RestartAfterDelay
    } pending = Pending::None;

    // Settings.
    double delay = 0.0;
    double duration = 0.0;  // one loop; for a sequence, its timeline
    int loops = 1;          // -1 for infinite
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    float easeParam = kEaseDefault;
    float easePeriod = kEaseDefault;
    EaseFunction customEase;
    bool relative = false;
    bool ignoreTimeScale = false;
    bool autoKill = true;

    // Link and target.
    enum class LinkKind { Other, GameObject, Component };
    std::shared_ptr<Anchor> link;
    LinkKind linkKind = LinkKind::Other;
    LinkBehaviour linkBehaviour = LinkBehaviour::KillOnDestroy;
    const Object* target = nullptr;

    // Position.
    double time = 0.0;  // local time, delay included
    // Sequences: the playhead on the timeline, the loop it was last placed in, and whether the
    // callbacks at 0 have yet to fire in this pass.
    double playhead = 0.0;
    int playLoop = 0;
    bool passFresh = true;

    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;
    std::unique_ptr<TweenPlugin> plugin;
    std::vector<SequenceItem> items;
    double lastInsert = 0.0;

    double FullDuration() const;  // loops included; infinite for infinite loops
    double Total() const { return delay + FullDuration(); }
    bool LinkDead() const { return link && !link->object; }
    bool LinkInactive() const;
};

// Moves the record to local time `time` (clamped to its range). `silent` moves fire nothing.
void Goto(TweenRecord& r, double time, bool silent);

// The operations behind the handle's controls; each is safe from inside any callback.
void Advance(TweenRecord& r, double dt);  // a top-level step, auto-killing on completion
void Complete(TweenRecord& r);
void Kill(TweenRecord& r, bool complete);
void Restart(TweenRecord& r, bool includeDelay);
// Kills without a callback and drops the closures: for shutting down.
void Discard(TweenRecord& r);

}  // namespace detail
}  // namespace engine
