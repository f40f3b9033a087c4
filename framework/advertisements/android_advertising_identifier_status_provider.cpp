/*
 * Connects the Java plugin to the base class's request cycle. Each request gets a listener that
 * carries its number; the plugin's callback builds a status, which is queued for the main thread
 * and then handed to the base class with that number. The listener and the queued step hold the
 * provider weakly, so an answer that arrives after the provider is gone is dropped.
 */
#include "framework/advertisements/android_advertising_identifier_status_provider.h"

#include "framework/logging/log.h"
#include "framework/threading/thread_utility.h"
#include "platform/java/java_bridge.h"

namespace Veldane::Advertisements {

namespace java = platform::java;

AndroidAdvertisementsNativeProxy::AndroidAdvertisementsNativeProxy(
    std::weak_ptr<AndroidAdvertisingIdentifierStatusProvider> provider, uint64_t request)
    : java::JavaProxy(AndroidAdvertisingIdentifierStatusProvider::ListenerInterfaceName),
      instanceAdvertisingIdentifierStatusProvider(std::move(provider)) {
    // The handler captures the weak pointer and the number by value, so it does not depend on the
    // proxy's `this`.
    On("onAdvertisingIdentifierStatusReceived", [weak = instanceAdvertisingIdentifierStatusProvider,
                                                 request](java::JavaArgs& args) {
        if (args.size() != 3)
            throw java::JavaException(
                "java.lang.IllegalArgumentException: onAdvertisingIdentifierStatusReceived takes 3 "
                "arguments");
        // A Java null becomes an empty string, for the identifier and the error text alike.
        std::string adId = args[0].IsNull() ? std::string() : args[0].AsString();
        std::string errorMessage = args[1].IsNull() ? std::string() : args[1].AsString();
        if (auto provider = weak.lock())
            provider->AdvertisingIdentifierStatusReceived(request, std::move(adId), std::move(errorMessage));
        return java::JavaValue();
    });
}

void AndroidAdvertisingIdentifierStatusProvider::AdvertisingIdentifierStatusReceived(
    uint64_t request, std::string adId, std::string errorMessage) {
    auto status =
        std::make_shared<AdvertisingIdentifierStatus>(std::move(adId), std::move(errorMessage), true);
    // The base class's in-flight state is main-thread only, so this method leaves it alone and
    // passes the status on.
    std::weak_ptr<AdvertisingIdentifierStatusProvider> weak = weak_from_this();
    Utility::ThreadUtility::ExecuteOnMainThread([weak, request, status] {
        if (auto provider = std::static_pointer_cast<AndroidAdvertisingIdentifierStatusProvider>(weak.lock()))
            provider->OnAdvertisingIdentifierStatusReceived(request, status);
    });
}

void AndroidAdvertisingIdentifierStatusProvider::RequestAdvertisingIdentifierStatus(uint64_t request) {
    try {
        java::JavaObject plugin =
            java::JavaBridge::CallStatic(AdvertisementsJavaClass, "getInstance").AsObject();
        auto self = std::static_pointer_cast<AndroidAdvertisingIdentifierStatusProvider>(shared_from_this());
        auto listener = std::make_shared<AndroidAdvertisementsNativeProxy>(self, request);
        // The listener is set before the query starts, so that an early answer finds it.
        plugin.Call("setOrvinProxyListener", {std::static_pointer_cast<java::JavaProxy>(listener)});
        plugin.Call("determineAdvertisingInfo");
    } catch (const java::JavaException& error) {
        // Without the plugin no answer can come: the callers get no status rather than a wait.
        Log::ErrorFormat("Requesting the advertising identifier failed: {0}", std::string(error.what()));
        // This completes the request during the call that started it, so callers need not wait out
        // the 5000 ms timeout.
        OnAdvertisingIdentifierStatusReceived(request, nullptr);
    }
}

}  // namespace Veldane::Advertisements
