#pragma once
// The engine console: information, warning or error by severity, linked to the context object
// when one is given. Combined or empty severities write nothing.
#include <string_view>

#include "framework/logging/logger_output.h"

namespace Veldane::FilteredLogger::Output {

class OrvinOutput : public ILoggerOutput {
public:
    static constexpr std::string_view kTypeName = "Veldane.FilteredLogger.Output.OrvinOutput";

    void Log(std::string_view message, uint32_t priority, Severity severity) override;
    void Log(std::string_view message, uint32_t priority, Severity severity,
             const engine::Object* context) override;
};

}  // namespace Veldane::FilteredLogger::Output
