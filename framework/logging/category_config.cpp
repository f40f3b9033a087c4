/*
 * Builds the filter by OR-ing one bit per switch: info and error give 1 | 4 = 5, no switch gives
 * None.
 */
#include "framework/logging/category_config.h"

namespace Veldane::FilteredLogger::Config {

Severity CategoryConfig::EvaluateSeverityFilter(bool info, bool warning, bool error) {
    Severity filter = Severity::None;
    if (info) filter |= Severity::Info;
    if (warning) filter |= Severity::Warning;
    if (error) filter |= Severity::Error;
    return filter;
}

}  // namespace Veldane::FilteredLogger::Config
