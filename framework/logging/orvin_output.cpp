/*
 * Chooses the console call by severity. The overload without a context forwards to the other with
 * null, so the switch there is the single place that decides, and `priority` plays no part in it.
 */
#include "framework/logging/orvin_output.h"

#include "engine/core/debug.h"

namespace Veldane::FilteredLogger::Output {

void OrvinOutput::Log(std::string_view message, uint32_t priority, Severity severity) {
    Log(message, priority, severity, nullptr);
}

void OrvinOutput::Log(std::string_view message, uint32_t, Severity severity, const engine::Object* context) {
    switch (severity) {
        case Severity::Info:
            engine::Debug::Log(message, context);
            break;
        case Severity::Warning:
            engine::Debug::LogWarning(message, context);
            break;
        case Severity::Error:
            engine::Debug::LogError(message, context);
            break;
        default:
            break;
    }
}

}  // namespace Veldane::FilteredLogger::Output
