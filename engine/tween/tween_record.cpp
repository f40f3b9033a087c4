/*
 * Moves a tween or a sequence along its local time and runs its callbacks on the way. Advance,
 * Complete, Kill with completion and Restart lead to Goto, which turns the old and new times into
 * loops with Locate and draws them with Render. For a sequence, Render shifts the playhead through
 * Forward or Backward, and these call Goto on the children, so the tree moves by recursion.
 * Callbacks can re-enter: depth counts the calls under way, pending holds a request until Settle
 * can run it, and active is checked again after calls that may have killed the record.
 */
#include "engine/tween/tween_record.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace engine::detail {

namespace {

// Times this close to a loop's end count as the end: float frame deltas that should add up
// to a duration often fall a rounding error short of it.
constexpr double kEpsilon = 1e-5;
// A big step over a short looping tween runs each loop's callbacks up to this many times; past
// that the tween jumps to where it has to be.
constexpr int kMaxLoopPasses = 10000;

void ReleaseNow(TweenRecord& r);

// Marks the record (and a sequence's children) as running something; the last one out
// releases a killed record, so no closure is destroyed while it runs.
struct Busy {
    explicit Busy(TweenRecord& record) : r(record) { ++r.depth; }
    ~Busy() {
        if (--r.depth == 0 && r.releasePending) ReleaseNow(r);
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
    TweenRecord& r;
};

// Kills the whole tree by flags alone: no OnKill runs here, and the closures stay until
// ReleaseNow, since one of them may be running right now.
void Deactivate(TweenRecord& r) {
    r.active = false;
    r.playing = false;
    r.pending = TweenRecord::Pending::None;
    r.releasePending = true;
    for (auto& item : r.items)
        if (item.child && item.child->active) Deactivate(*item.child);
}

void ReleaseNow(TweenRecord& r) {
    r.releasePending = false;
    // Moved out first: a closure may hold the last handle to a record, even this one's owner.
    auto onStart = std::exchange(r.onStart, nullptr);
    auto onUpdate = std::exchange(r.onUpdate, nullptr);
    auto onStepComplete = std::exchange(r.onStepComplete, nullptr);
    auto onComplete = std::exchange(r.onComplete, nullptr);
    auto onKill = std::exchange(r.onKill, nullptr);
    auto customEase = std::exchange(r.customEase, nullptr);
    auto plugin = std::move(r.plugin);
    auto link = std::move(r.link);
    std::vector<SequenceItem> items;
    items.swap(r.items);
    // Reads the local vector, not r: a closure freed in this loop may have held the last handle to
    // r. A child that is still running is skipped and released by its own Busy.
    for (auto& item : items)
        if (item.child && item.child->releasePending && item.child->depth == 0) ReleaseNow(*item.child);
}

struct Position {
    int loop;
    double local;
    bool finished;
};

// p is the time after the delay. A boundary belongs to the next loop's start, except the very last
// one: with duration 2 and 3 loops, 4 gives loop 2 at 0, while 6 gives loop 2 at 2, finished.
Position Locate(const TweenRecord& r, double p) {
    if (r.duration <= 0.0) return {std::max(r.loops, 1) - 1, 0.0, true};
    if (r.loops > 0 && p >= r.duration * r.loops - kEpsilon) return {r.loops - 1, r.duration, true};
    double k = std::floor((p + kEpsilon) / r.duration);
    k = std::clamp(k, 0.0, static_cast<double>(std::numeric_limits<int>::max() - 1));
    double local = std::clamp(p - k * r.duration, 0.0, r.duration);
    return {static_cast<int>(k), local, false};
}

bool Backwards(const TweenRecord& r, int loop) {
    return r.loopType == LoopType::Yoyo && loop % 2 == 1;
}

// The yoyo mirror comes before the ease, so the way back retraces the same curve: a quarter into
// loop 1 is eased at 0.75. A zero duration counts as the loop's end, which for an odd yoyo loop is
// the start value.
float EasedAt(const TweenRecord& r, int loop, double local) {
    float u = r.duration > 0.0 ? static_cast<float>(local / r.duration) : 1.f;
    u = std::clamp(u, 0.f, 1.f);
    if (Backwards(r, loop)) u = 1.f - u;
    return r.customEase ? r.customEase(u) : EvaluateEase(r.ease, u, r.easeParam, r.easePeriod);
}

// The playhead of a sequence at a point of one of its loops.
double SequenceHead(const TweenRecord& s, int loop, double local) {
    const double d = s.duration;
    if (d <= 0.0) return 0.0;
    if (s.ease == Ease::Linear && !s.customEase) {
        // Kept in double so that children line up exactly with the sequence's time.
        double h = std::clamp(local, 0.0, d);
        return Backwards(s, loop) ? d - h : h;
    }
    return std::clamp(static_cast<double>(EasedAt(s, loop, local)) * d, 0.0, d);
}

// Cuts the move at the items' starts and ends and brings the items up to each cut in turn. With A
// filling 0 to 1 and B 1 to 2, a move from 0 to 2 stops first at 1, where A ends and then B
// starts, and after that at 2.
void Forward(TweenRecord& s, double to, bool silent) {
    const double from = s.playhead;
    // Callbacks fire for times after prev up to and including b, which would miss one at 0;
    // passFresh lets it fire once per pass. A silent move leaves the flag for the next one that is
    // not.
    bool includeFrom = s.passFresh && !silent;
    if (!silent) s.passFresh = false;
    std::vector<double> cuts;
    auto consider = [&](double x) {
        if (x > from && x < to) cuts.push_back(x);
    };
    for (const auto& item : s.items) {
        consider(item.at);
        if (item.child) consider(item.at + item.extent);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    cuts.push_back(to);

    double prev = from;
    for (double b : cuts) {
        s.playhead = b;
        for (size_t i = 0; i < s.items.size(); ++i) {
            SequenceItem& item = s.items[i];
            if (item.child) {
                if (b < item.at) continue;
                const double target = std::min(b - item.at, item.extent);
                TweenRecord& c = *item.child;
                // A child already in place is skipped, unless its delay is over and it has not
                // started: at 0 without a delay, Goto must still run to start it.
                if (c.time == target && (c.started || target < c.delay)) continue;
                Goto(c, target, silent);
            } else if (item.callback && !silent) {
                if ((item.at > prev || (includeFrom && item.at == prev)) && item.at <= b) item.callback();
            }
            if (!s.active) return;
        }
        prev = b;
        includeFrom = false;
    }
}

// The mirror of Forward: cuts run downwards and items from last to first, so where two children
// write the same value the earlier one writes last. Children that start after the cut go back to
// 0.
void Backward(TweenRecord& s, double to, bool silent) {
    const double from = s.playhead;
    std::vector<double> cuts;
    auto consider = [&](double x) {
        if (x > to && x < from) cuts.push_back(x);
    };
    for (const auto& item : s.items) {
        consider(item.at);
        if (item.child) consider(item.at + item.extent);
    }
    std::sort(cuts.begin(), cuts.end(), std::greater<>());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    cuts.push_back(to);

    double prev = from;
    for (double b : cuts) {
        s.playhead = b;
        for (size_t i = s.items.size(); i-- > 0;) {
            SequenceItem& item = s.items[i];
            if (item.child) {
                TweenRecord& c = *item.child;
                const double target = b >= item.at ? std::min(b - item.at, item.extent) : 0.0;
                if (c.time == target) continue;
                Goto(c, target, silent);
            } else if (item.callback && !silent) {
                // Here b counts and prev does not: going from 3 back to 1 fires a callback at 1
                // but not one at 3, which fired on arrival there.
                if (item.at < prev && item.at >= b) item.callback();
            }
            if (!s.active) return;
        }
        prev = b;
    }
    // Back at the start, the callbacks at 0 are due again unless this move just fired them.
    if (to <= 0.0) s.passFresh = silent;
}

// A move of no length goes to Forward, which can still fire callbacks at 0 and start children
// there.
void MovePlayhead(TweenRecord& s, double to, bool silent) {
    if (to >= s.playhead)
        Forward(s, to, silent);
    else
        Backward(s, to, silent);
}

void RenderSequence(TweenRecord& s, int loop, double local, bool silent) {
    const double h = SequenceHead(s, loop, local);
    if (loop != s.playLoop) {
        // A yoyo pass turns where the last one ended; any other new pass starts from the top.
        const bool turning = s.loopType == LoopType::Yoyo && loop > s.playLoop;
        if (!turning) {
            // Coming back from a later point, the silent rewind sets passFresh, so a callback at 0
            // fires again in the new pass.
            MovePlayhead(s, 0.0, true);
            if (!s.active) return;
        }
        s.playLoop = loop;
    }
    MovePlayhead(s, h, silent);
}

void Render(TweenRecord& r, int loop, double local, bool silent) {
    if (r.isSequence) {
        RenderSequence(r, loop, local, silent);
        return;
    }
    if (!r.plugin || !r.plugin->TargetAlive()) return;
    const float e = EasedAt(r, loop, local);
    if (!r.plugin) return;  // the ease curve killed it
    r.plugin->Apply(e, r.loopType == LoopType::Incremental ? loop : 0);
}

// The record is inactive before OnKill runs, so a Kill from inside it returns at once. Busy then
// holds the release back until OnKill has returned.
void KillNow(TweenRecord& r) {
    if (!r.active) return;
    Deactivate(r);
    Busy busy(r);
    if (r.onKill) r.onKill();
}

void DoComplete(TweenRecord& r) {
    Busy busy(r);
    if (r.loops >= 0 || r.duration <= 0.0) {
        Goto(r, r.Total(), false);
        return;
    }
    // Infinite loops complete at the end of the loop they are in.
    const int loop = Locate(r, std::max(0.0, r.time - r.delay)).loop;
    // With no delay, duration 2 and time 5, loop is 2 and this goes to 6. Locate takes 6 as the
    // start of loop 3, so the Render below silently puts back the end of loop 2. Goto does not
    // mark an endless tween complete, so that is done here.
    Goto(r, r.delay + (loop + 1.0) * r.duration, false);
    if (!r.active) return;
    Render(r, loop, r.duration, true);
    if (!r.active || r.complete) return;
    r.complete = true;
    if (r.onComplete) r.onComplete();
}

void DoRestart(TweenRecord& r, bool includeDelay) {
    Busy busy(r);
    Goto(r, includeDelay ? 0.0 : r.delay, true);
    if (!r.active) return;
    // Goto can leave a zero-length tween complete, as Locate calls it finished at once; Advance
    // would then skip it.
    r.complete = false;
    r.playing = true;
    r.passFresh = true;
}

// Runs what was asked for from inside the record's callbacks, and the auto-kill.
void Settle(TweenRecord& r) {
    using Pending = TweenRecord::Pending;
    // Callbacks may ask for something new on each round, so one call serves at most 16 requests.
    for (int guard = 0; guard < 16 && r.active && r.depth == 0; ++guard) {
        // A restart asked for in OnComplete saves a finished tween from the auto-kill; a pending
        // Complete does not.
        if (r.complete && r.autoKill && !r.nested && r.pending != Pending::Restart &&
            r.pending != Pending::RestartAfterDelay) {
            KillNow(r);
            return;
        }
        const Pending p = std::exchange(r.pending, Pending::None);
        switch (p) {
            case Pending::None:
                return;
            case Pending::Complete:
                DoComplete(r);
                break;
            case Pending::CompleteAndKill:
                DoComplete(r);
                KillNow(r);
                return;
            case Pending::Restart:
                DoRestart(r, true);
                break;
            case Pending::RestartAfterDelay:
                DoRestart(r, false);
                break;
        }
    }
}

}  // namespace

double TweenRecord::FullDuration() const {
    if (duration <= 0.0) return 0.0;
    if (loops < 0) return std::numeric_limits<double>::infinity();
    return duration * loops;
}

// A destroyed object is LinkDead's case and gives false here. linkKind picks the cast, so it has
// to match what link points to.
bool TweenRecord::LinkInactive() const {
    if (!link || !link->object) return false;
    switch (linkKind) {
        case LinkKind::GameObject:
            return !static_cast<GameObject*>(link->object)->ActiveInHierarchy();
        case LinkKind::Component:
            return !static_cast<Component*>(link->object)->IsActiveAndEnabled();
        case LinkKind::Other:
            return false;
    }
    return false;
}

void Goto(TweenRecord& r, double time, bool silent) {
    if (!r.active) return;
    Busy busy(r);
    // Written this way round so that NaN becomes 0 too.
    if (!(time > 0.0)) time = 0.0;
    time = std::min(time, r.Total());
    const double old = r.time;
    const bool forward = time >= old;
    r.time = time;

    if (time < r.delay || (!r.started && !forward)) {
        if (!forward && r.started) {
            Render(r, 0, 0.0, true);
            r.complete = false;
        }
        return;
    }
    if (!r.started) {
        r.started = true;
        if (r.plugin && !r.fromCaptured && r.plugin->TargetAlive()) r.plugin->Capture(r.relative);
        if (!r.active) return;
        if (!silent && r.onStart) {
            r.onStart();
            if (!r.active) return;
        }
    }

    const Position a = Locate(r, std::max(0.0, old - r.delay));
    const Position b = Locate(r, time - r.delay);
    if (forward) {
        int passes = 0;
        // With five loops of duration 1, moving from 0.5 to 3.2 draws the ends of loops 0, 1 and
        // 2, each with its OnStepComplete, and then loop 3 at 0.2.
        for (int k = a.loop; k < b.loop && passes < kMaxLoopPasses; ++k, ++passes) {
            Render(r, k, r.duration, silent);
            if (!r.active) return;
            if (!silent && r.onStepComplete) {
                r.onStepComplete();
                if (!r.active) return;
            }
        }
    }
    Render(r, b.loop, b.local, silent);
    if (!r.active) return;
    if (forward && !silent && r.onUpdate) {
        r.onUpdate();
        if (!r.active) return;
    }
    // Going back from the end clears complete, so reaching it again can fire OnComplete again.
    if (!b.finished) {
        r.complete = false;
        return;
    }
    if (!forward || r.complete) return;
    r.complete = true;
    if (silent) return;
    if (r.onStepComplete) {
        r.onStepComplete();
        if (!r.active) return;
    }
    if (r.onComplete) r.onComplete();
}

void Advance(TweenRecord& r, double dt) {
    if (!r.active || r.nested || !r.playing || r.complete) return;
    Goto(r, r.time + dt, false);
    Settle(r);
}

void Complete(TweenRecord& r) {
    if (!r.active || r.nested) return;
    if (r.LinkDead()) {
        KillNow(r);
        return;
    }
    if (r.depth > 0) {
        // Complete gives way to a request already waiting, while Restart and a completing Kill
        // replace it.
        if (r.pending == TweenRecord::Pending::None) r.pending = TweenRecord::Pending::Complete;
        return;
    }
    if (!r.complete) DoComplete(r);
    Settle(r);
}

// A plain kill goes through even inside the tween's own callbacks; a completing one has to reach
// the end first, so there it waits for Settle.
void Kill(TweenRecord& r, bool complete) {
    if (!r.active || r.nested) return;
    // The end of a tween whose object is gone would only reach into freed state.
    if (r.LinkDead()) complete = false;
    if (complete && r.depth > 0) {
        r.pending = TweenRecord::Pending::CompleteAndKill;
        return;
    }
    if (complete && !r.complete) DoComplete(r);
    KillNow(r);
}

void Restart(TweenRecord& r, bool includeDelay) {
    if (!r.active || r.nested) return;
    if (r.LinkDead()) {
        KillNow(r);
        return;
    }
    if (r.depth > 0) {
        r.pending = includeDelay ? TweenRecord::Pending::Restart : TweenRecord::Pending::RestartAfterDelay;
        return;
    }
    DoRestart(r, includeDelay);
    Settle(r);
}

void Discard(TweenRecord& r) {
    if (r.active) Deactivate(r);
    r.releasePending = true;
    if (r.depth == 0) ReleaseNow(r);
}

}  // namespace engine::detail
