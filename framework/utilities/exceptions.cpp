/*
 * Holds the switch that `Throw` consults and reports the errors it does not raise. `Initialize`
 * ties the switch to a configuration leaf and a change listener, and `Deinitialize` undoes both.
 * The mutex covers replacing that pair; the switch is atomic, so `ThrowsExceptions` reads it
 * without locking.
 */
#include "framework/utilities/exceptions.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <string>

#include "engine/core/debug.h"
#include "framework/utilities/property_tree.h"

namespace Veldane {

namespace {

struct State {
    std::atomic<bool> throwExceptions{false};
    std::mutex mutex;  // guards the watched leaf and its listener
    std::shared_ptr<PropertyLeaf> watched;
    engine::Subscription listener;
};

State& S() {
    static State state;
    return state;
}

// Only letter case is forgiven: "True" counts, while "1" or " true" does not.
bool IsTrue(std::string value) {
    std::transform(value.begin(), value.end(), value.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return value == "true";
}

}  // namespace

void Exceptions::Initialize(const std::shared_ptr<PropertyTree>& diagnostics) {
    std::shared_ptr<PropertyLeaf> leaf;
    if (diagnostics) {
        // Created in the tree when missing, so a later patch that sets it is seen.
        leaf = diagnostics->GetProperty("throwExceptions");
        if (!leaf && !diagnostics->ContainsPropertyTreeKey("throwExceptions"))
            leaf = diagnostics->AddProperty("throwExceptions", "true");
    }
    if (!leaf) leaf = std::make_shared<PropertyLeaf>("true");

    State& s = S();
    std::lock_guard lock(s.mutex);
    // Dropped before the leaf is replaced, so a repeated `Initialize` leaves one listener, on the
    // newest leaf.
    s.listener.Reset();
    s.watched = leaf;
    s.throwExceptions = IsTrue(leaf->Value());
    // The handler writes only the atomic and never takes the mutex.
    s.listener =
        leaf->ValueChanged.Subscribe([](const std::string& value) { S().throwExceptions = IsTrue(value); });
}

void Exceptions::Deinitialize() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.listener.Reset();
    s.watched.reset();
    s.throwExceptions = false;
}

bool Exceptions::ThrowsExceptions() {
    return S().throwExceptions.load();
}

engine::LockedEvent<const Exception&>& Exceptions::WouldThrow() {
    static engine::LockedEvent<const Exception&> event;
    return event;
}

void Exceptions::Report(const Exception& error) {
    WouldThrow().Invoke(error);
    engine::Debug::LogError("Exception has not been thrown! " + error.Message());
}

}  // namespace Veldane
