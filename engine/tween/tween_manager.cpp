/*
 * Owns the list of tween records and moves the top-level ones on once per frame. Update passes the
 * frame's deltas to Advance, which walks `records` while `walking` is set; Add then sends new
 * records to `joining`. When the walk ends, Merge brings those in and Compact drops the killed
 * ones. A kill only marks a record at first, so the list keeps its shape while callbacks run. The
 * counters follow the records held, and Add compares them with the capacities.
 */
#include "engine/tween/tween_manager.h"

#include <algorithm>
#include <string>

#include "engine/core/debug.h"

namespace engine {

TweenManager::TweenManager() {
    records.reserve(kDefaultTweeners + kDefaultSequences);
}

TweenManager::~TweenManager() {
    // Scene objects are gone by now: the tweens go without their kill callbacks.
    for (auto& r : joining) detail::Discard(*r);
    for (auto& r : records) detail::Discard(*r);
}

TweenManager* TweenManager::Find() {
    Runtime* r = Runtime::Current();
    return r ? r->GetSystem<TweenManager>() : nullptr;
}

TweenManager* TweenManager::Get() {
    Runtime* r = Runtime::Current();
    if (!r) {
        Debug::LogError("Tweens need a running frame loop");
        return nullptr;
    }
    if (TweenManager* m = r->GetSystem<TweenManager>()) return m;
    return &r->AddSystem<TweenManager>();
}

void TweenManager::SetCapacity(int tweenerCount, int sequenceCount) {
    // At least 1, because Add grows this by doubling and 0 would never get larger.
    tweenerCapacity = std::max(tweenerCount, 1);
    sequenceCapacity = std::max(sequenceCount, 0);
    const size_t total = static_cast<size_t>(tweenerCapacity) + static_cast<size_t>(sequenceCapacity);
    records.reserve(total);
    joining.reserve(std::min<size_t>(total, 64));
}

void TweenManager::Update() {
    const Runtime* r = Runtime::Current();
    if (!r) return;
    const TimeState& t = r->GetTime();
    Advance(t.frameDeltaTime, t.unscaledDeltaTime);
}

void TweenManager::Advance(float scaledDelta, float unscaledDelta) {
    if (walking) {
        Debug::LogError("TweenManager::Advance called from inside a tween's callback");
        return;
    }
    walking = true;
    const size_t n = records.size();
    for (size_t i = 0; i < n; ++i) {
        // The list neither grows nor shrinks during the walk, and holds every record in it.
        detail::TweenRecord& r = *records[i];
        // Nested records are in the list to be held and counted; their sequence moves them.
        if (!r.active || r.nested) continue;
        // Tested before `playing` and `complete`, so a paused tween, or a finished one that was
        // kept, also goes when its object does.
        if (r.LinkDead()) {
            detail::Kill(r, false);
            continue;
        }
        if (!r.playing || r.complete) continue;
        if (r.link && r.linkBehaviour != LinkBehaviour::KillOnDestroy && r.LinkInactive()) {
            if (r.linkBehaviour == LinkBehaviour::KillOnDisable) detail::Kill(r, false);
            // With the other behaviours the tween just misses this step. `playing` is untouched,
            // so it goes on by itself once the object is active again.
            continue;
        }
        const double dt = r.ignoreTimeScale ? unscaledDelta : scaledDelta;
        // A zero, negative or NaN delta skips a tween that has started, but one that hasn't still
        // gets a step of 0.
        if (!(dt > 0.0) && r.started) continue;
        detail::Advance(r, dt > 0.0 ? dt : 0.0);
    }
    walking = false;
    // Merge comes first so that tweens both made and killed during the walk are dropped by this
    // Compact too.
    Merge();
    Compact();
}

void TweenManager::Add(std::shared_ptr<detail::TweenRecord> record) {
    if (!record) return;
    (record->isSequence ? sequences : tweeners) += 1;
    (walking ? joining : records).push_back(std::move(record));
    if (tweeners <= tweenerCapacity && sequences <= sequenceCapacity) return;
    // With the defaults, the 201st tweener raises 200/50 to 400/50 and reserves 450 slots. A
    // sequence capacity may be 0, so its doubling starts from 1.
    const int oldTweeners = tweenerCapacity, oldSequences = sequenceCapacity;
    while (tweenerCapacity < tweeners) tweenerCapacity *= 2;
    while (sequenceCapacity < sequences) sequenceCapacity = std::max(sequenceCapacity * 2, 1);
    // This may move the list's storage during a walk. Advance copes because it goes by index and
    // refers to the record itself, not to the list's element; an iterator kept there would dangle.
    records.reserve(static_cast<size_t>(tweenerCapacity) + static_cast<size_t>(sequenceCapacity));
    if (warnedCapacity) return;
    warnedCapacity = true;
    Debug::LogWarning("Tween capacity reached: raised from " + std::to_string(oldTweeners) + "/" +
                      std::to_string(oldSequences) + " to " + std::to_string(tweenerCapacity) + "/" +
                      std::to_string(sequenceCapacity) +
                      " (tweeners/sequences). Set Tweens::SetCapacity at start-up to what the game needs.");
}

template <typename F>
int TweenManager::KillWhere(bool complete, F&& match) {
    // Copies of the handles: a kill callback may make or kill tweens, changing the lists.
    std::vector<std::shared_ptr<detail::TweenRecord>> hit;
    for (auto* list : {&records, &joining})
        for (auto& r : *list)
            if (r->active && !r->nested && match(*r)) hit.push_back(r);
    int killed = 0;
    for (auto& r : hit) {
        // An earlier kill's callback may have ended this one already; it is then not counted.
        if (!r->active) continue;
        detail::Kill(*r, complete);
        ++killed;
    }
    // Erasing during a walk would shift the indices Advance is using, so it is left to the end of
    // that walk.
    if (!walking) Compact();
    return killed;
}

int TweenManager::Kill(const Object* target, bool complete) {
    if (!target) return 0;
    return KillWhere(complete, [target](const detail::TweenRecord& r) { return r.target == target; });
}

int TweenManager::KillAll(bool complete) {
    return KillWhere(complete, [](const detail::TweenRecord&) { return true; });
}

// A paused tween, or a completed one that was kept, doesn't count here, though Kill would still
// find it.
bool TweenManager::IsTweening(const Object* target) const {
    if (!target) return false;
    for (auto* list : {&records, &joining})
        for (auto& r : *list)
            if (r->active && !r->nested && r->target == target && r->playing && !r->complete) return true;
    return false;
}

int TweenManager::ActiveTweeners() const {
    int n = 0;
    for (auto* list : {&records, &joining})
        for (auto& r : *list) n += r->active && !r->isSequence;
    return n;
}

int TweenManager::ActiveSequences() const {
    int n = 0;
    for (auto* list : {&records, &joining})
        for (auto& r : *list) n += r->active && r->isSequence;
    return n;
}

void TweenManager::Merge() {
    if (joining.empty()) return;
    std::vector<std::shared_ptr<detail::TweenRecord>> batch;
    batch.swap(joining);
    for (auto& r : batch) records.push_back(std::move(r));
}

// Scans only `records`, as `joining` is empty whenever this runs. remove_if tests each element
// exactly once, which keeps the counters right.
void TweenManager::Compact() {
    auto dead = [this](const std::shared_ptr<detail::TweenRecord>& r) {
        if (r->active) return false;
        (r->isSequence ? sequences : tweeners) -= 1;
        return true;
    };
    records.erase(std::remove_if(records.begin(), records.end(), dead), records.end());
}

}  // namespace engine
