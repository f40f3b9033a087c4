#pragma once
// One category filter of an output configuration: messages whose categories contain `category`
// pass only with a severity in `logTypeFilter` and a priority of at least `minimumPriority`.
#include <cstdint>
#include <string>

#include "framework/logging/severity.h"

namespace Veldane::FilteredLogger::Config {

struct CategoryConfig {
    // A dotted name: a namespace, a type's full name, or a type's full name plus "." plus a method.
    std::string category;
    Severity logTypeFilter = kAllSeverityBits;
    uint32_t minimumPriority = 0;
    bool readOnlyCategory = false;

    // Three switches as filter bits: Info 1, Warning 2, Error 4.
    static Severity EvaluateSeverityFilter(bool info, bool warning, bool error);
};

}  // namespace Veldane::FilteredLogger::Config
