#pragma once
// The advertising-identifier consent from the platform: the native advertisements plugin's
// limit-tracking flag, `Denied` when on and `Granted` when off, kept under the preference key of
// `AdvertisingIdentifier` and raised as a change whenever an answer differs from it.
//
// One native request at a time: every wait made while a request is in flight shares its answer.
// The plugin answers on its own thread; the answer is handed to the main thread before it
// touches the store, the event or the wait. A request the plugin leaves unanswered for
// `kAnswerTimeoutMilliseconds` of real time ends the wait with the status as it stands (`Unknown`
// on a first launch), so nothing waiting on it can hang; an answer that comes later still counts.
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/core/task.h"
#include "framework/privacy/data/consent_status_data.h"
#include "platform/java/java_value.h"

namespace Veldane::Privacy::Data {

class AdvertisingIdentifierAndroidJavaProxy;

class AndroidAdvertisingIdentifierStatusData
    : public IAdvertisingIdentifierStatusData,
      public std::enable_shared_from_this<AndroidAdvertisingIdentifierStatusData> {
public:
    static constexpr const char* AdvertisementsJavaClass = "com.veldane.advertisements.NativeAdvertisements";
    static constexpr const char* ListenerInterfaceName = "com.veldane.advertisements.OrvinProxyListener";
    static constexpr int kAnswerTimeoutMilliseconds = 5000;

    engine::LockedEvent<ConsentStatus>& ConsentStatusChanged() override { return consentStatusChanged; }
    // Starts a native request unless one is in flight, and waits for its answer.
    engine::Task<> WaitForInitialization() override;
    // The stored status; with nothing stored, starts a request and answers `Unknown`.
    ConsentStatus GetConsentStatus() override;
    // The platform decides this consent: only logs a warning.
    void SetConsentStatus(ConsentStatus consentStatus) override;

    bool IsInitializing() const { return isInitializing; }

private:
    friend class AdvertisingIdentifierAndroidJavaProxy;

    void RequestAdvertisingInfo();
    void OnStatusReceived(uint64_t request, bool isLimitTrackingEnabled);
    void OnAnswerTimeout(uint64_t request);
    void CompleteWait();

    std::optional<engine::TaskCompletionSource<>> initTaskCompletionSource;
    bool isInitializing = false;
    uint64_t lastRequest = 0;
    uint64_t lastAppliedRequest = 0;
    engine::LockedEvent<ConsentStatus> consentStatusChanged;
};

// The listener registered with the plugin for one request; it holds its source weakly.
class AdvertisingIdentifierAndroidJavaProxy : public platform::java::JavaProxy {
public:
    AdvertisingIdentifierAndroidJavaProxy(std::weak_ptr<AndroidAdvertisingIdentifierStatusData> source,
                                          uint64_t request);

    const std::weak_ptr<AndroidAdvertisingIdentifierStatusData> instanceAdvertisingIdentifierStatusData;
};

}  // namespace Veldane::Privacy::Data
