/*
 * Carries a component's enabled state, coroutines and named messages between its own fields and
 * the current Runtime. SetEnabled records the flag and then passes activation to the runtime or
 * runs OnDisable itself. The coroutine methods forward to the runtime's routines with this
 * component as the owner, and do nothing without a runtime.
 */
#include "engine/core/component.h"

#include "engine/core/debug.h"
#include "engine/core/runtime.h"

namespace engine {

Component::Component() : Object("") {}

Component::~Component() = default;

Transform& Component::transform() const {
    return owner->transform();
}

bool Component::IsActiveAndEnabled() const {
    return enabled && owner && owner->ActiveInHierarchy();
}

void Component::SetEnabled(bool value) {
    if (enabled == value) return;
    enabled = value;
    Runtime* r = Runtime::Current();
    // Before Awake, or on an inactive object, only the flag changes and no callback runs from
    // here.
    if (!r || !owner || !owner->ActiveInHierarchy() || !awoken) return;
    if (value)
        r->Activate(this);
    else if (enabledCalled) {
        // Cleared before the call, so the flag is down even if OnDisable throws; the exception is
        // logged and does not reach the caller.
        enabledCalled = false;
        try {
            OnDisable();
        } catch (const std::exception& e) {
            Debug::LogError(std::string("OnDisable failed: ") + e.what(), this);
        } catch (...) {
            Debug::LogError("OnDisable failed with an unknown error", this);
        }
    }
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    Runtime* r = Runtime::Current();
    if (!r) return {};
    if (!owner || !owner->ActiveInHierarchy() || IsDestroying()) {
        Debug::LogError("Coroutine couldn't be started because the game object '" +
                            (owner ? owner->GetName() : "") + "' is inactive!",
                        owner);
        return {};
    }
    return r->Routines().Start(this, std::move(routine));
}

void Component::StopCoroutine(const RoutineHandle& handle) {
    if (Runtime* r = Runtime::Current()) r->Routines().Stop(handle);
}

void Component::StopAllCoroutines() {
    if (Runtime* r = Runtime::Current()) r->Routines().StopAll(this);
}

void Component::AddMessageHandler(std::string method, MessageHandler handler) {
    // A second handler under the same name replaces the first.
    messageHandlers[std::move(method)] = std::move(handler);
}

bool Component::HandleMessage(std::string_view method, const std::string& argument) {
    auto it = messageHandlers.find(method);
    if (it == messageHandlers.end()) return false;
    auto handler = it->second;  // the handler may replace itself
    handler(argument);
    return true;
}

}  // namespace engine
