/*
 * Shares one platform request among overlapping callers through a task completion source. A
 * request ends by an answer or by the timer, and both go through
 * OnAdvertisingIdentifierStatusReceived, which clears the state before waking the callers.
 */
#include "framework/advertisements/advertising_identifier_status_provider.h"

#include "engine/core/runtime.h"
#include "framework/logging/log.h"

namespace Veldane::Advertisements {

engine::Task<std::shared_ptr<IAdvertisingIdentifierStatus>>
AdvertisingIdentifierStatusProvider::GetAdvertisingIdentifierStatus() {
    // Keeps the provider alive while this coroutine is suspended.
    auto self = shared_from_this();
    if (isGettingAdvertisingIdentifierStatus && taskCompletionSource) {
        auto pending = taskCompletionSource->GetTask();
        co_return co_await pending;
    }
    isGettingAdvertisingIdentifierStatus = true;
    taskCompletionSource.emplace();
    // Taken before the request starts, because a derived class may answer inside that call, which
    // resets taskCompletionSource.
    auto task = taskCompletionSource->GetTask();
    const uint64_t request = ++currentRequest;
    // The timer holds the provider weakly, so a pending timeout does not prolong its life.
    std::weak_ptr<AdvertisingIdentifierStatusProvider> weak = self;
    if (engine::Runtime* runtime = engine::Runtime::Current())
        runtime->AddTimer(kAnswerTimeoutMilliseconds / 1000.0, [weak, request] {
            if (auto provider = weak.lock()) provider->OnAnswerTimeout(request);
        });
    RequestAdvertisingIdentifierStatus(request);
    co_return co_await task;
}

void AdvertisingIdentifierStatusProvider::OnAdvertisingIdentifierStatusReceived(
    uint64_t request, std::shared_ptr<IAdvertisingIdentifierStatus> status) {
    // If request 1 timed out and request 2 is running, a late answer to 1 fails the number check
    // and cannot complete 2.
    if (request != currentRequest || !isGettingAdvertisingIdentifierStatus || !taskCompletionSource) return;
    isGettingAdvertisingIdentifierStatus = false;
    // Completing resumes the waiters, which may start the next request; the copy keeps this one.
    auto source = *taskCompletionSource;
    taskCompletionSource.reset();
    source.TrySetResult(std::move(status));
}

void AdvertisingIdentifierStatusProvider::OnAnswerTimeout(uint64_t request) {
    // The timer is not cancelled when an answer comes, so it may fire for a finished request; this
    // check keeps it from logging a false warning.
    if (request != currentRequest || !isGettingAdvertisingIdentifierStatus) return;
    Log::WarningFormat("The advertising identifier request got no answer within {0} ms.",
                       kAnswerTimeoutMilliseconds);
    OnAdvertisingIdentifierStatusReceived(request, nullptr);
}

}  // namespace Veldane::Advertisements
