/*
 * Runs coroutines as entries in one list, each resumed at its innermost suspended routine. Start
 * runs a routine to its first wait; the awaiter records the kind of wait in the entry, and the
 * fixed, frame and end-of-frame passes resume the entries whose wait matches. Finish destroys
 * ended or stopped coroutines, and Compact drops their entries once no resume or walk is active,
 * since a running routine may start or stop others.
 */
#include "engine/core/routine.h"

#include <algorithm>
#include <string>

#include "engine/core/component.h"
#include "engine/core/debug.h"
#include "engine/core/runtime.h"

namespace engine {

namespace detail {

void Suspend(RoutineEntry* entry, std::coroutine_handle<> leaf, WaitKind kind) {
    entry->leaf = leaf;
    entry->kind = kind;
    Runtime* r = Runtime::Current();
    // Lets ResumeFrame skip a routine that suspended during the current frame.
    entry->frame = r ? r->FrameCount() : 0;
}

double CurrentGameTime() {
    Runtime* r = Runtime::Current();
    return r ? r->GetTime().time : 0.0;
}

double CurrentRealTime() {
    Runtime* r = Runtime::Current();
    return r ? r->GetTime().realtimeSinceStartup : 0.0;
}

}  // namespace detail

void Routine::promise_type::unhandled_exception() {
    std::string what = "unknown error";
    try {
        // Rethrows the exception in flight, the way to learn its type here.
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    Debug::LogError("Routine stopped by an error: " + what, entry ? entry->owner : nullptr);
    if (entry) entry->failed = true;
}

bool RoutineHandle::IsRunning() const {
    auto e = entry.lock();
    return e && !e->done && !e->failed && !e->stopRequested;
}

RoutineScheduler::~RoutineScheduler() {
    Clear();
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    RoutineHandle handle;
    if (!routine.handle) return handle;
    auto entry = std::make_shared<detail::RoutineEntry>();
    entry->id = nextId++;
    entry->owner = owner;
    // Ownership moves from the Routine to the entry, so the parameter's destructor leaves the
    // coroutine alive.
    auto h = std::exchange(routine.handle, {});
    h.promise().entry = entry.get();
    entry->top = h;
    entry->leaf = h;
    entries.push_back(entry);
    handle.entry = entry;
    Resume(entry);
    return handle;
}

void RoutineScheduler::Resume(const std::shared_ptr<detail::RoutineEntry>& entry) {
    if (entry->done || entry->failed || entry->stopRequested || !entry->leaf) return;
    auto keep = entry;
    entry->kind = detail::WaitKind::None;
    // Cleared before resuming because the predicate may point into an awaiter that the resumed
    // coroutine destroys.
    entry->predicate = nullptr;
    // With leaf taken out, a nested Resume of the same entry returns early.
    auto leaf = std::exchange(entry->leaf, {});
    entry->running = true;
    ++resuming;
    leaf.resume();
    --resuming;
    entry->running = false;
    if (entry->done || entry->failed || entry->stopRequested) Finish(*entry);
}

void RoutineScheduler::Finish(detail::RoutineEntry& entry) {
    // A coroutine must not be destroyed while it executes; Resume calls Finish again once control
    // comes back.
    if (entry.running) {
        entry.stopRequested = true;  // destroyed once it suspends
        return;
    }
    if (entry.top) {
        // Emptied before destroy, since destructors of the routine's locals may call Stop on this
        // same entry.
        auto top = std::exchange(entry.top, {});
        top.destroy();
    }
    entry.leaf = {};
    entry.predicate = nullptr;
    entry.stopRequested = true;
    entry.owner = nullptr;
    if (resuming == 0 && walking == 0) Compact();
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    if (auto e = handle.entry.lock()) Finish(*e);
}

void RoutineScheduler::StopAll(Component* owner) {
    if (!owner) return;
    ++walking;
    // Indexed because destroying a routine can start another, and the push could invalidate
    // iterators.
    for (size_t i = 0; i < entries.size(); ++i) {
        auto e = entries[i];
        if (e->owner == owner) Finish(*e);
    }
    --walking;
    if (resuming == 0 && walking == 0) Compact();
}

int RoutineScheduler::CountFor(const Component* owner) const {
    int n = 0;
    for (auto& e : entries) n += e->owner == owner && !e->stopRequested && !e->done && !e->failed;
    return n;
}

void RoutineScheduler::ResumeFixed() {
    ++walking;
    // The count is taken up front so routines started during the pass wait for a later one; the
    // second bound covers a Clear made by a resumed routine.
    size_t n = entries.size();
    for (size_t i = 0; i < n && i < entries.size(); ++i) {
        auto e = entries[i];
        if (e->kind == detail::WaitKind::FixedUpdate) Resume(e);
    }
    --walking;
    if (resuming == 0 && walking == 0) Compact();
}

void RoutineScheduler::ResumeFrame(int64_t frame, double gameTime, double realTime) {
    ++walking;
    size_t n = entries.size();
    for (size_t i = 0; i < n && i < entries.size(); ++i) {
        auto e = entries[i];
        // A wait begun in frame 10 is first considered in frame 11, even Seconds{0}.
        if (e->frame >= frame) continue;
        bool ready = false;
        switch (e->kind) {
            case detail::WaitKind::NextFrame:
                ready = true;
                break;
            case detail::WaitKind::GameTime:
                ready = gameTime >= e->until;
                break;
            case detail::WaitKind::RealTime:
                ready = realTime >= e->until;
                break;
            case detail::WaitKind::Predicate:
                try {
                    // An empty predicate counts as ready.
                    ready = !e->predicate || e->predicate();
                } catch (const std::exception& ex) {
                    Debug::LogError(std::string("Routine wait failed: ") + ex.what(), e->owner);
                    e->failed = true;
                    Finish(*e);
                }
                break;
            default:
                // Fixed-step and end-of-frame waits belong to their own passes.
                break;
        }
        if (ready) Resume(e);
    }
    --walking;
    if (resuming == 0 && walking == 0) Compact();
}

void RoutineScheduler::ResumeEndOfFrame() {
    ++walking;
    size_t n = entries.size();
    for (size_t i = 0; i < n && i < entries.size(); ++i) {
        auto e = entries[i];
        if (e->kind == detail::WaitKind::EndOfFrame) Resume(e);
    }
    --walking;
    if (resuming == 0 && walking == 0) Compact();
}

void RoutineScheduler::Compact() {
    entries.erase(
        std::remove_if(entries.begin(), entries.end(), [](const auto& e) { return !e->top && !e->running; }),
        entries.end());
}

void RoutineScheduler::Clear() {
    // The list is taken away first, so destructors that start or stop routines don't alter the one
    // being walked.
    auto all = std::move(entries);
    entries.clear();
    for (auto& e : all) {
        // A running coroutine is only marked; the Resume that is executing it destroys it
        // afterwards.
        if (e->top && !e->running) {
            auto top = std::exchange(e->top, {});
            top.destroy();
        }
        e->stopRequested = true;
    }
}

}  // namespace engine
