#pragma once
// Fetches the advertising identifier from the platform, one request at a time: every call made
// while a request is in flight gets that request's answer (the same status object). No answer is
// cached; a call after an answer starts a new request.
//
// The platform answers on its own thread; a derived class hands the answer to the main thread
// before passing it to `OnAdvertisingIdentifierStatusReceived`. A request left unanswered for
// `kAnswerTimeoutMilliseconds` of real time completes with no status (and a warning), so no
// caller can wait forever; a late answer is then dropped. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/core/task.h"
#include "framework/advertisements/advertising_identifier_status.h"

namespace Veldane::Advertisements {

class AdvertisingIdentifierStatusProvider
    : public std::enable_shared_from_this<AdvertisingIdentifierStatusProvider> {
public:
    static constexpr int kAnswerTimeoutMilliseconds = 5000;

    virtual ~AdvertisingIdentifierStatusProvider() = default;

    // Completes on the main thread; empty when the request timed out.
    engine::Task<std::shared_ptr<IAdvertisingIdentifierStatus>> GetAdvertisingIdentifierStatus();

    bool IsGettingAdvertisingIdentifierStatus() const { return isGettingAdvertisingIdentifierStatus; }

protected:
    // Starts a platform request whose answer comes back through `OnAdvertisingIdentifierStatusReceived`
    // with the same `request` number.
    virtual void RequestAdvertisingIdentifierStatus(uint64_t request) = 0;
    // Main thread. An answer for a request that is no longer in flight is ignored.
    void OnAdvertisingIdentifierStatusReceived(uint64_t request,
                                               std::shared_ptr<IAdvertisingIdentifierStatus> status);

private:
    void OnAnswerTimeout(uint64_t request);

    bool isGettingAdvertisingIdentifierStatus = false;
    std::optional<engine::TaskCompletionSource<std::shared_ptr<IAdvertisingIdentifierStatus>>>
        taskCompletionSource;
    uint64_t currentRequest = 0;
};

}  // namespace Veldane::Advertisements
