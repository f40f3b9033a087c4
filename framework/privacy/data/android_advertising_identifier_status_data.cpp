/*
 * Numbers each native request and uses that number to decide what an answer or a timeout may still
 * do. WaitForInitialization and GetConsentStatus start a request when none is in flight; its
 * listener and its timer then both lead to CompleteWait, and the first to arrive ends the wait.
 * lastAppliedRequest guards the stored status, while lastRequest guards the wait.
 */
#include "framework/privacy/data/android_advertising_identifier_status_data.h"

#include "engine/core/runtime.h"
#include "engine/prefs/player_prefs.h"
#include "framework/logging/log.h"
#include "framework/threading/thread_utility.h"
#include "platform/java/java_bridge.h"

namespace Veldane::Privacy::Data {

namespace {

std::string Key() {
    return ConsentStatusDataUtility::GetConsentStatusPrefKey(ConsentType::AdvertisingIdentifier);
}

}  // namespace

AdvertisingIdentifierAndroidJavaProxy::AdvertisingIdentifierAndroidJavaProxy(
    std::weak_ptr<AndroidAdvertisingIdentifierStatusData> source, uint64_t request)
    : platform::java::JavaProxy(AndroidAdvertisingIdentifierStatusData::ListenerInterfaceName),
      instanceAdvertisingIdentifierStatusData(std::move(source)) {
    On("onAdvertisingIdentifierStatusReceived",
       [weak = instanceAdvertisingIdentifierStatusData, request](platform::java::JavaArgs& args) {
           // adId, errorMessage, isLimitTrackingEnabled: this source reads only the flag.
           if (args.size() != 3)
               throw platform::java::JavaException(
                   "java.lang.IllegalArgumentException: onAdvertisingIdentifierStatusReceived takes 3 "
                   "arguments");
           // Read before the hand-over, because args is a reference that need not outlive this
           // call.
           const bool limitTracking = args[2].AsBool();
           Utility::ThreadUtility::ExecuteOnMainThread([weak, request, limitTracking] {
               // If the source is gone by the time the main thread runs this, the answer is
               // dropped.
               if (auto source = weak.lock()) source->OnStatusReceived(request, limitTracking);
           });
           return platform::java::JavaValue();
       });
}

engine::Task<> AndroidAdvertisingIdentifierStatusData::WaitForInitialization() {
    if (!isInitializing) {
        isInitializing = true;
        initTaskCompletionSource.emplace();
        // Taken before the request starts: if the plugin call throws, CompleteWait runs inside
        // RequestAdvertisingInfo and empties initTaskCompletionSource, so reading it afterwards
        // would fail.
        auto task = initTaskCompletionSource->GetTask();
        RequestAdvertisingInfo();
        return task;
    }
    return initTaskCompletionSource->GetTask();
}

ConsentStatus AndroidAdvertisingIdentifierStatusData::GetConsentStatus() {
    const std::string key = Key();
    if (engine::PlayerPrefs::HasKey(key)) return ConsentStatusDataUtility::ReadStoredStatus(key);
    if (!isInitializing) {
        isInitializing = true;
        // Nobody waits here, but a WaitForInitialization call made while the request is in flight
        // shares this source.
        initTaskCompletionSource.emplace();
        RequestAdvertisingInfo();
    }
    return ConsentStatus::Unknown;
}

void AndroidAdvertisingIdentifierStatusData::SetConsentStatus(ConsentStatus) {
    Log::Warning(
        "You can't set advertising identifier consent status on Android. This action will have no effect!");
}

void AndroidAdvertisingIdentifierStatusData::RequestAdvertisingInfo() {
    const uint64_t request = ++lastRequest;
    namespace java = platform::java;
    try {
        java::JavaObject plugin =
            java::JavaBridge::CallStatic(AdvertisementsJavaClass, "getInstance").AsObject();
        auto listener = std::make_shared<AdvertisingIdentifierAndroidJavaProxy>(weak_from_this(), request);
        plugin.Call("setOrvinProxyListener", {std::static_pointer_cast<java::JavaProxy>(listener)});
        plugin.Call("determineAdvertisingInfo");
    } catch (const java::JavaException& error) {
        // Without the plugin no answer can come; waiting for one would only delay the consent flow.
        Log::ErrorFormat("Requesting the advertising information failed: {0}", std::string(error.what()));
        if (request == lastRequest) CompleteWait();
        return;
    }
    std::weak_ptr<AndroidAdvertisingIdentifierStatusData> weak = weak_from_this();
    if (engine::Runtime* runtime = engine::Runtime::Current())
        runtime->AddTimer(kAnswerTimeoutMilliseconds / 1000.0, [weak, request] {
            // The timer is not cancelled when an answer comes; OnAnswerTimeout recognises a
            // finished or older request and does nothing.
            if (auto self = weak.lock()) self->OnAnswerTimeout(request);
        });
}

void AndroidAdvertisingIdentifierStatusData::OnStatusReceived(uint64_t request, bool isLimitTrackingEnabled) {
    // An answer older than one already applied says nothing new.
    if (request > lastAppliedRequest) {
        // If request 1 timed out and request 2 has already been applied, a late answer to 1 is
        // ignored. If the answer to 1 comes first, it is stored, but the wait goes on for 2.
        lastAppliedRequest = request;
        const ConsentStatus status = isLimitTrackingEnabled ? ConsentStatus::Denied : ConsentStatus::Granted;
        const std::string key = Key();
        // An answer equal to the stored status is neither written nor raised, so repeated requests
        // cause no false change events.
        if (!engine::PlayerPrefs::HasKey(key) || ConsentStatusDataUtility::ReadStoredStatus(key) != status) {
            engine::PlayerPrefs::SetInt(key, static_cast<int32_t>(status));
            consentStatusChanged.Invoke(status);
        }
    }
    if (request == lastRequest) CompleteWait();
}

void AndroidAdvertisingIdentifierStatusData::OnAnswerTimeout(uint64_t request) {
    if (request != lastRequest || !isInitializing) return;
    Log::WarningFormat(
        "The advertisements plugin did not answer the advertising information request within {0} ms. The "
        "AdvertisingIdentifier consent stays as it is.",
        kAnswerTimeoutMilliseconds);
    CompleteWait();
}

// May be called again for the same wait; the flag makes later calls return at once.
void AndroidAdvertisingIdentifierStatusData::CompleteWait() {
    if (!isInitializing) return;
    isInitializing = false;
    // The state is reset before the result is set, so code resumed by it can start a new request
    // without meeting the finished source.
    auto source = std::move(initTaskCompletionSource);
    initTaskCompletionSource.reset();
    if (source) source->TrySetResult();
}

}  // namespace Veldane::Privacy::Data
