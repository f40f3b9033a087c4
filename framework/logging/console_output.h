#pragma once
// The process's standard output: one line per message of the three severities; the context
// object is ignored.
#include <string_view>

#include "framework/logging/logger_output.h"

namespace Veldane::FilteredLogger::Output {

class ConsoleOutput : public ILoggerOutput {
public:
    static constexpr std::string_view kTypeName = "Veldane.FilteredLogger.Output.ConsoleOutput";

    void Log(std::string_view message, uint32_t priority, Severity severity) override;
    void Log(std::string_view message, uint32_t priority, Severity severity,
             const engine::Object* context) override;
};

}  // namespace Veldane::FilteredLogger::Output
