#pragma once
// The framework's error raiser. `Throw` raises the error when the "diagnostics" setting
// `throwExceptions` allows it; otherwise (and always before the framework start has called
// `Initialize`) it raises `WouldThrow` and writes "Exception has not been thrown! " and the error's
// message to the engine console as an error, and the caller goes on with a safe default.
//
// `Initialize` watches the leaf "throwExceptions" of the diagnostics subtree: its value, lower-cased,
// must equal "true"; a missing tree or key counts as "true". The leaf is re-read on every change, so
// a configuration patch switches the behaviour at once. Safe to call from any thread.
#include <concepts>
#include <memory>

#include "engine/core/event.h"
#include "framework/utilities/errors.h"

namespace Veldane {

class PropertyTree;

class Exceptions {
public:
    static void Initialize(const std::shared_ptr<PropertyTree>& diagnostics);
    static void Deinitialize();

    // Takes the error by value and throws that copy, so the caller's object keeps its kind.
    template <typename E>
    requires std::derived_from<E, Exception>
    static void Throw(E error) {
        if (ThrowsExceptions()) throw error;
        Report(error);
    }

    static bool ThrowsExceptions();

    // Raised with each error that was only logged.
    static engine::LockedEvent<const Exception&>& WouldThrow();

private:
    static void Report(const Exception& error);
};

}  // namespace Veldane
