/*
 * Turns a configuration's run-time type into a short name for warnings, and ties the default
 * configuration to the engine-console output through that output's type name.
 */
#include "framework/logging/logger_output_config.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "framework/logging/orvin_output.h"

namespace Veldane::FilteredLogger::Config {

std::string ILoggerOutputConfig::ConfigTypeName() const {
    // `*this` is polymorphic, so this names the most derived class and a subclass gets its own
    // name without overriding the method.
    const char* mangled = typeid(*this).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Template arguments may hold "::" too; cut at the last separator outside them.
    int depth = 0;
    // For "A::B<C::D>" the first "::" sets this to 3, the one at depth 1 is ignored, and the
    // result is "B<C::D>".
    size_t start = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '<')
            ++depth;
        else if (name[i] == '>')
            --depth;
        else if (depth == 0 && name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':')
            start = i + 2;
    }
    return name.substr(start);
}

std::string DefaultOutputConfig::OutputProviderType() const {
    return std::string(Output::OrvinOutput::kTypeName);
}

}  // namespace Veldane::FilteredLogger::Config
