#pragma once
// A source of an output configuration (the build's "logger" node). The logger asks each loader
// once at start-up and follows its change event afterwards: (new, old) replaces `old` by `new`,
// either of which may be null.
#include "engine/core/event.h"
#include "framework/logging/logger_output_config.h"

namespace Veldane::FilteredLogger {

class ILoggerOutputConfigLoader {
public:
    virtual ~ILoggerOutputConfigLoader() = default;

    // The configuration to add, or null for none; it must outlive the loader's registration.
    virtual const Config::ILoggerOutputConfig* Load() = 0;
    virtual bool AutogenerateCategories() const = 0;

    engine::LockedEvent<const Config::ILoggerOutputConfig*, const Config::ILoggerOutputConfig*>
        LoggerOutputConfigChangedFrom;
};

}  // namespace Veldane::FilteredLogger
