#pragma once
// The advertising identifier from the publisher's native advertisements plugin: for each request
// a new listener is registered with the plugin singleton, then the query starts; the listener's
// answer goes to the main thread and becomes a status with `IsSupported` true. The limit-tracking
// flag of the answer is the consent service's, not part of the status.
#include <cstdint>
#include <memory>

#include "framework/advertisements/advertising_identifier_status_provider.h"
#include "platform/java/java_value.h"

namespace Veldane::Advertisements {

class AndroidAdvertisingIdentifierStatusProvider : public AdvertisingIdentifierStatusProvider {
public:
    static constexpr const char* AdvertisementsJavaClass = "com.veldane.advertisements.NativeAdvertisements";
    static constexpr const char* ListenerInterfaceName = "com.veldane.advertisements.OrvinProxyListener";

    // Called by the listener on the plugin's thread.
    void AdvertisingIdentifierStatusReceived(uint64_t request, std::string adId, std::string errorMessage);

protected:
    void RequestAdvertisingIdentifierStatus(uint64_t request) override;
};

// The listener of one request; it holds its provider weakly.
class AndroidAdvertisementsNativeProxy : public platform::java::JavaProxy {
public:
    AndroidAdvertisementsNativeProxy(std::weak_ptr<AndroidAdvertisingIdentifierStatusProvider> provider,
                                     uint64_t request);

    const std::weak_ptr<AndroidAdvertisingIdentifierStatusProvider>
        instanceAdvertisingIdentifierStatusProvider;
};

}  // namespace Veldane::Advertisements
