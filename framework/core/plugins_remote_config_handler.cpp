/*
 * Reads the patch key at start and, when there is one, listens for the end of the framework's
 * start until stopped. Both callbacks run before the calls return.
 */
#include "framework/core/plugins_remote_config_handler.h"

#include "framework/core/config/config.h"
#include "framework/core/config/config_node.h"
#include "framework/core/core.h"

namespace Veldane::Initialization {

void PluginsRemoteConfigHandler::Initialize(std::function<void()> callback) {
    // Cleared first, so a restart that finds no node does not keep the former key.
    coreDiffKey.clear();
    if (auto config = Core::Config())
        if (auto node = config->GetDeserializedPropertyTree<Config::PluginsRemoteHandlerConfig>(
                Config::PluginsRemoteHandlerConfig::kKey))
            coreDiffKey = node->coreDiffKey;
    if (!coreDiffKey.empty())
        startSubscription = Core::InitializationSucceeded.Subscribe([this] { OnCoreInitialized(); });
    if (callback) callback();
}

void PluginsRemoteConfigHandler::Deinitialize(std::function<void()> callback) {
    // Ends the subscription, whose lambda captures `this`.
    startSubscription.Reset();
    if (callback) callback();
}

void PluginsRemoteConfigHandler::OnCoreInitialized() {
    // Patches arrive only through the plugins service's remote values.
    if (!Core::Plugins()) return;
}

}  // namespace Veldane::Initialization
