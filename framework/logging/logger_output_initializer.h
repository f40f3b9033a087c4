#pragma once
// Where the logger finds its configuration loaders. There is no type discovery here, so each
// loader is registered by a function called once at start-up; the logger creates and asks the
// registered loaders in registration order on first use of `Log`. A loader registered after
// that is created and asked at once.
#include <functional>
#include <memory>
#include <vector>

#include "framework/logging/logger_output_config_loader.h"

namespace Veldane::FilteredLogger {

class Logger;

class LoggerOutputInitializer {
public:
    using LoaderFactory = std::function<std::unique_ptr<ILoggerOutputConfigLoader>()>;

    static void RegisterLoader(LoaderFactory factory);
    // A new instance of every registered loader, in registration order.
    static std::vector<std::unique_ptr<ILoggerOutputConfigLoader>> GetOutputLoaders();
    // Hands every registered loader to `logger`, and every later registration too.
    static void LoadOutputsConfigs(Logger& logger);
};

}  // namespace Veldane::FilteredLogger
