#pragma once
// The default remote-configuration handler: once the framework has started it would read a
// configuration patch from the plugins service's remote values. This build has no plugins
// service, so after the start it finds none and only a patch stored earlier applies.
#include <functional>
#include <string>

#include "engine/core/event.h"
#include "framework/core/config/remote_config_handler.h"

namespace Veldane::Initialization {

class PluginsRemoteConfigHandler : public Config::IRemoteConfigHandler {
public:
    void Initialize(std::function<void()> callback) override;
    void Deinitialize(std::function<void()> callback) override;

    // The remote key whose value is a patch; empty when the node turns patches off.
    const std::string& CoreDiffKey() const { return coreDiffKey; }
    bool IsListening() const { return static_cast<bool>(startSubscription); }

private:
    void OnCoreInitialized();

    std::string coreDiffKey;
    engine::Subscription startSubscription;
};

}  // namespace Veldane::Initialization
