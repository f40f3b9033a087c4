#pragma once
// Where accepted messages go. Outputs are shared by every configuration naming the same output
// type and may be called from several threads at once.
#include <cstdint>
#include <string_view>

#include "framework/logging/severity.h"

namespace engine {
class Object;
}

namespace Veldane::FilteredLogger::Output {

class ILoggerOutput {
public:
    virtual ~ILoggerOutput() = default;
    virtual void Log(std::string_view message, uint32_t priority, Severity severity) = 0;
    virtual void Log(std::string_view message, uint32_t priority, Severity severity,
                     const engine::Object* context) = 0;
};

}  // namespace Veldane::FilteredLogger::Output
