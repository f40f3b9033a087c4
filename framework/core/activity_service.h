/*
 * Declares a counted busy flag as an asynchronous core service, along with the config node it
 * reads on initialization. Callers pair each Enter with an Exit, and ActiveCount tells how many
 * are still open.
 */
#pragma once
// Built-in activity service: a counted busy state. Without UI and state services in the build it
// only logs its transitions.
#include <functional>
#include <string>

#include "framework/core/config/config_node.h"
#include "framework/core/core_service.h"

namespace Veldane {

class ActivityConfig : public Config::ConfigNode {
public:
    static constexpr const char* kKey = "activityConfig";
    std::string Key() const override { return kKey; }
    std::string activityStateKey = "activity";
};

class IActivityService : public virtual ICoreService {
public:
    virtual void Enter() = 0;
    virtual void Exit() = 0;
    virtual int ActiveCount() const = 0;
};

class ActivityService : public AsyncCoreService, public virtual IActivityService {
public:
    void Enter() override;
    void Exit() override;
    int ActiveCount() const override { return count; }

protected:
    void InitializeService(std::function<void(bool)> callback) override;
    void DeinitializeService(std::function<void()> callback) override;

private:
    // Two Enters and one Exit leave 1. Deinitializing resets it to 0, whatever is still open.
    int count = 0;
    // Keeps this default unless initialization finds the activityConfig node, whose value then
    // replaces it.
    std::string stateKey = "activity";
};

using IActivityModule [[deprecated("use IActivityService")]] = IActivityService;
using ActivityModule [[deprecated("use ActivityService")]] = ActivityService;

}  // namespace Veldane
