/*
 * Raises the frame events for their subscribers, running the waiting main-thread callbacks after
 * the update subscribers.
 */
#include "framework/core/host_strovel.h"

#include "framework/threading/thread_utility.h"

namespace Veldane::Orvin {

void HostStrovel::Update() {
    UpdateEvent.Invoke();
    Utility::ThreadUtility::InvokeAwaitingCallbacks();
}

void HostStrovel::LateUpdate() {
    LateUpdateEvent.Invoke();
}

}  // namespace Veldane::Orvin
