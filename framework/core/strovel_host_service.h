#pragma once
// The host service: one persistent scene object whose component forwards frame and application
// events, plus routines and delayed calls for code that has no scene object of its own.
//
// Callbacks have no identity in C++, so a delayed call is named by the id `InvokeAfter` returns,
// and a routine by the handle `StartRoutine` returns (with a completion callback, the handle of
// the wrapper that runs it, so stopping the handle also drops the callback).
#include <cstdint>
#include <functional>
#include <map>

#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "framework/core/core_service.h"

namespace engine {
class GameObject;
}

namespace Veldane::Orvin {

class HostStrovel;

using DelayedCallId = uint64_t;

class IStrovelHostService : public virtual ICoreService {
public:
    virtual engine::Subscription AddUpdate(std::function<void()> handler) = 0;
    virtual engine::Subscription AddLateUpdate(std::function<void()> handler) = 0;
    virtual engine::Subscription AddApplicationPause(std::function<void(bool)> handler) = 0;
    virtual engine::Subscription AddApplicationFocus(std::function<void(bool)> handler) = 0;
    virtual engine::Subscription AddApplicationQuit(std::function<void()> handler) = 0;
    virtual engine::Subscription AddDisable(std::function<void()> handler) = 0;

    virtual engine::RoutineHandle StartRoutine(engine::Routine routine) = 0;
    virtual engine::RoutineHandle StartRoutine(engine::Routine routine,
                                               std::function<void()> onCompleted) = 0;
    virtual void StopRoutine(const engine::RoutineHandle& routine) = 0;

    virtual DelayedCallId InvokeAfterRealtime(float seconds, std::function<void()> callback) = 0;
    virtual DelayedCallId InvokeAfter(float seconds, std::function<void()> callback) = 0;
    virtual void CancelInvokeAfter(DelayedCallId call) = 0;
};

class StrovelHostService : public CoreService, public virtual IStrovelHostService {
public:
    static constexpr const char* kObjectName = "StrovelHost";

    StrovelHostService();
    ~StrovelHostService() override;

    engine::Subscription AddUpdate(std::function<void()> handler) override;
    engine::Subscription AddLateUpdate(std::function<void()> handler) override;
    engine::Subscription AddApplicationPause(std::function<void(bool)> handler) override;
    engine::Subscription AddApplicationFocus(std::function<void(bool)> handler) override;
    engine::Subscription AddApplicationQuit(std::function<void()> handler) override;
    engine::Subscription AddDisable(std::function<void()> handler) override;

    engine::RoutineHandle StartRoutine(engine::Routine routine) override;
    engine::RoutineHandle StartRoutine(engine::Routine routine, std::function<void()> onCompleted) override;
    void StopRoutine(const engine::RoutineHandle& routine) override;

    DelayedCallId InvokeAfterRealtime(float seconds, std::function<void()> callback) override;
    DelayedCallId InvokeAfter(float seconds, std::function<void()> callback) override;
    void CancelInvokeAfter(DelayedCallId call) override;

    HostStrovel* Behaviour() const { return behaviour; }

protected:
    void InitializeService() override;
    void DeinitializeService() override;

private:
    DelayedCallId Schedule(float seconds, bool realtime, std::function<void()> callback);
    engine::Routine Wait(DelayedCallId id, float seconds, bool realtime, std::function<void()> callback);
    static engine::Routine RunThen(engine::Routine routine, std::function<void()> onCompleted);

    engine::GameObject* host = nullptr;
    HostStrovel* behaviour = nullptr;
    std::map<DelayedCallId, engine::RoutineHandle> invokeAfterCallbackMap;
    DelayedCallId nextCallId = 1;
};

}  // namespace Veldane::Orvin
