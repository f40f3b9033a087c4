#include "framework/logging/console_output.h"

#include <cstdio>
#include <string>

namespace Veldane::FilteredLogger::Output {

void ConsoleOutput::Log(std::string_view message, uint32_t, Severity severity) {
    if (severity != Severity::Info && severity != Severity::Warning && severity != Severity::Error) return;
    // One write per line: stdio locks the stream per call, so lines from several threads do not
    // interleave.
    std::string line(message);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

void ConsoleOutput::Log(std::string_view message, uint32_t priority, Severity severity,
                        const engine::Object*) {
    Log(message, priority, severity);
}

}  // namespace Veldane::FilteredLogger::Output
