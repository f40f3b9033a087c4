#pragma once
// An engine operation that completes on a later frame (scene loads and unloads, addressable
// instantiation, localization start-up). Await it in a routine or task, or listen to Completed.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/event.h"

namespace engine {

class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;

    float Progress() const { return progress; }
    bool IsDone() const { return done; }
    // An operation that could not start (unknown scene, unknown template) is done at once
    // and carries its error.
    bool Failed() const { return !error.empty(); }
    const std::string& Error() const { return error; }
    // While false, a scene load stops at 0.9 and does not activate its scene.
    bool AllowSceneActivation() const { return allowSceneActivation; }
    void SetAllowSceneActivation(bool value) { allowSceneActivation = value; }

    Event<AsyncOperation&> Completed;

    // For the engine's own operations.
    void SetProgress(float value) { progress = value; }
    void Finish(std::string failure = {}) {
        if (done) return;
        error = std::move(failure);
        progress = 1.f;
        done = true;
        Completed.Invoke(*this);
    }

private:
    float progress = 0.f;
    bool done = false;
    bool allowSceneActivation = true;
    std::string error;
};

using AsyncOperationPtr = std::shared_ptr<AsyncOperation>;

}  // namespace engine
