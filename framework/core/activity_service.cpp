/*
 * Counts nested Enter and Exit calls and logs only when the count leaves zero or returns to it, so
 * overlapping callers produce a single pair of transitions.
 */
#include "framework/core/activity_service.h"

#include "framework/core/core.h"
#include "framework/logging/log.h"

namespace Veldane {

void ActivityService::InitializeService(std::function<void(bool)> callback) {
    if (auto config = Core::Config())
        if (auto node = config->GetDeserializedPropertyTree<ActivityConfig>(ActivityConfig::kKey))
            stateKey = node->activityStateKey;
    callback(true);
}

void ActivityService::DeinitializeService(std::function<void()> callback) {
    count = 0;
    callback();
}

void ActivityService::Enter() {
    if (count++ > 0) return;
    Log::Info("Activity Enter");
    Log::Info("Activity cannot show ActivityWindow. Reporting successful show anyways.");
}

void ActivityService::Exit() {
    // An unmatched Exit is ignored; a negative count would make ActiveCount report 0 after the
    // next Enter.
    if (count == 0) return;
    if (--count > 0) return;
    Log::Info("Activity Exit");
}

}  // namespace Veldane
