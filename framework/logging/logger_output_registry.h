#pragma once
// Output types by full type name. Configurations name their output by text, so the logger needs
// a way back from the name to an instance; the engine-console and standard-output outputs are
// registered from the start, others (and former names of these) are added with `Register`.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "framework/logging/logger_output.h"

namespace Veldane::FilteredLogger {

class LoggerOutputRegistry {
public:
    using Factory = std::function<std::shared_ptr<Output::ILoggerOutput>()>;

    // Replaces an earlier factory of the same name.
    static void Register(std::string fullTypeName, Factory factory);
    static bool IsRegistered(std::string_view fullTypeName);
    // A new output, or null for an unknown name or a factory that failed.
    static std::shared_ptr<Output::ILoggerOutput> Create(std::string_view fullTypeName);
};

}  // namespace Veldane::FilteredLogger
