/*
 * Each severity method hands its message to `Log` with this component as the last argument and
 * keeps nothing itself.
 */
#include "framework/logging/log_events.h"

#include "framework/logging/log.h"

namespace Veldane {

void LogEvents::Info(const std::string& message) {
    Log::Info(message, 0u, this);
}
void LogEvents::Warning(const std::string& message) {
    Log::Warning(message, 0u, this);
}
void LogEvents::Error(const std::string& message) {
    Log::Error(message, 0u, this);
}

}  // namespace Veldane
