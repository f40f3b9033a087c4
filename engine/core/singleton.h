#pragma once
// Scene singletons: a manager keeps `static RuntimeField<Ref<T>> Instance` (one per runtime) and
// registers itself when created.
// A second one logs an error and destroys its own object, keeping the first.
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/core/runtime_state.h"

namespace engine {

template <typename T>
bool RegisterSingleton(Ref<T>& instance, T* self) {
    if (instance && instance.Get() != self) {
        Debug::LogError("Tried to create a second instance of this singleton!", self);
        Destroy(&self->gameObject());
        return false;
    }
    instance = Ref<T>(self);
    return true;
}

// Clears the instance only if it is still `self`.
template <typename T>
void ReleaseSingleton(Ref<T>& instance, T* self) {
    if (instance.Get() == self || !instance) instance.Reset();
}

template <typename T>
bool RegisterSingleton(const RuntimeField<Ref<T>>& instance, T* self) {
    return RegisterSingleton(instance.Value(), self);
}
template <typename T>
void ReleaseSingleton(const RuntimeField<Ref<T>>& instance, T* self) {
    ReleaseSingleton(instance.Value(), self);
}

}  // namespace engine
