/*
 * Routes event subscriptions, routines and delayed calls to one component on one scene object,
 * created in InitializeService and dropped in DeinitializeService. While that component is
 * missing, subscriptions and routine starts give back empty results and log the reason. A delayed
 * call is itself a routine: Schedule starts Wait and files its handle under a new id, and the
 * entry leaves the map when the call fires, is cancelled or the service shuts down.
 */
#include "framework/core/strovel_host_service.h"

#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "framework/core/host_strovel.h"
#include "framework/logging/log.h"
#include "framework/threading/thread_utility.h"

namespace Veldane::Orvin {

// Draining once here marks the dispatcher alive before any service starts, so early main-thread
// calls do not warn that nobody drains the queue.
StrovelHostService::StrovelHostService() {
    Utility::ThreadUtility::InvokeAwaitingCallbacks();
}

StrovelHostService::~StrovelHostService() = default;

void StrovelHostService::InitializeService() {
    host = engine::GameObject::Create(kObjectName);
    behaviour = host->AddComponent<HostStrovel>();
    engine::DontDestroyOnLoad(host);
}

// Routines are stopped while the component still exists, and both pointers are cleared last so
// that later calls take the "not initialized" paths instead of touching a destroyed object. Each
// step tolerates a host that was never created.
void StrovelHostService::DeinitializeService() {
    if (behaviour) behaviour->StopAllCoroutines();
    invokeAfterCallbackMap.clear();
    if (host) engine::Destroy(host);
    host = nullptr;
    behaviour = nullptr;
}

namespace {
// The pointer to member lets one null check serve all six events, whatever their handler
// signature. A handler added too early is dropped, not queued, so the caller must subscribe again
// after initialization.
template <typename E, typename H>
engine::Subscription Forward(HostStrovel* behaviour, E HostStrovel::*event, H handler) {
    if (!behaviour) {
        Log::Warning("StrovelHost is not initialized. The event handler was not added.");
        return {};
    }
    return (behaviour->*event).Subscribe(std::move(handler));
}
}  // namespace

engine::Subscription StrovelHostService::AddUpdate(std::function<void()> handler) {
    return Forward(behaviour, &HostStrovel::UpdateEvent, std::move(handler));
}
engine::Subscription StrovelHostService::AddLateUpdate(std::function<void()> handler) {
    return Forward(behaviour, &HostStrovel::LateUpdateEvent, std::move(handler));
}
engine::Subscription StrovelHostService::AddApplicationPause(std::function<void(bool)> handler) {
    return Forward(behaviour, &HostStrovel::ApplicationPauseEvent, std::move(handler));
}
engine::Subscription StrovelHostService::AddApplicationFocus(std::function<void(bool)> handler) {
    return Forward(behaviour, &HostStrovel::ApplicationFocusEvent, std::move(handler));
}
engine::Subscription StrovelHostService::AddApplicationQuit(std::function<void()> handler) {
    return Forward(behaviour, &HostStrovel::ApplicationQuitEvent, std::move(handler));
}
engine::Subscription StrovelHostService::AddDisable(std::function<void()> handler) {
    return Forward(behaviour, &HostStrovel::DisableEvent, std::move(handler));
}

engine::RoutineHandle StrovelHostService::StartRoutine(engine::Routine routine) {
    if (!behaviour) {
        Log::Error("StrovelHost is not initialized. Cannot start a routine.");
        return {};
    }
    return behaviour->StartCoroutine(std::move(routine));
}

// Without a completion callback no wrapper is needed, so the returned handle belongs to the
// routine itself.
engine::RoutineHandle StrovelHostService::StartRoutine(engine::Routine routine,
                                                       std::function<void()> onCompleted) {
    if (!onCompleted) return StartRoutine(std::move(routine));
    return StartRoutine(RunThen(std::move(routine), std::move(onCompleted)));
}

// Both arguments are taken by value because the coroutine outlives the call that starts it;
// references could dangle after the first suspension.
engine::Routine StrovelHostService::RunThen(engine::Routine routine, std::function<void()> onCompleted) {
    co_await routine;
    onCompleted();
}

void StrovelHostService::StopRoutine(const engine::RoutineHandle& routine) {
    if (behaviour) behaviour->StopCoroutine(routine);
}

DelayedCallId StrovelHostService::InvokeAfterRealtime(float seconds, std::function<void()> callback) {
    return Schedule(seconds, true, std::move(callback));
}

DelayedCallId StrovelHostService::InvokeAfter(float seconds, std::function<void()> callback) {
    return Schedule(seconds, false, std::move(callback));
}

DelayedCallId StrovelHostService::Schedule(float seconds, bool realtime, std::function<void()> callback) {
    // Ids start at 1, which leaves 0 free to mean that nothing was scheduled.
    if (!callback) return 0;
    const DelayedCallId id = nextCallId++;
    auto handle = StartRoutine(Wait(id, seconds, realtime, std::move(callback)));
    if (!handle.IsRunning()) return 0;
    // Filing the handle after the start works because Wait suspends until the next frame before it
    // can erase its entry. If Wait could finish at once, this line would put back an entry for a
    // call already made.
    invokeAfterCallbackMap[id] = handle;
    return id;
}

// Progress grows by delta/seconds each frame; a zero wait fires on the next frame even while game
// time stands still (delta/0 would never reach 1 at time scale 0).
engine::Routine StrovelHostService::Wait(DelayedCallId id, float seconds, bool realtime,
                                         std::function<void()> callback) {
    double progress = 0.0;
    for (;;) {
        co_await engine::NextFrame{};
        if (seconds <= 0.f) break;
        const float delta = realtime ? engine::Time::UnscaledDeltaTime() : engine::Time::DeltaTime();
        // With seconds = 1 and frames of 0.25, progress goes 0.25, 0.5, 0.75, 1.0 and the callback
        // runs on the fourth frame.
        progress += static_cast<double>(delta) / seconds;
        if (progress >= 1.0) break;
    }
    // The entry goes first, so a callback that cancels its own id finds nothing and only gets the
    // warning.
    invokeAfterCallbackMap.erase(id);
    callback();
}

void StrovelHostService::CancelInvokeAfter(DelayedCallId call) {
    auto it = invokeAfterCallbackMap.find(call);
    if (it == invokeAfterCallbackMap.end()) {
        Log::Warning("Could not find delegate. Impossible to cancel invokation.");
        return;
    }
    StopRoutine(it->second);
    invokeAfterCallbackMap.erase(it);
}

}  // namespace Veldane::Orvin
