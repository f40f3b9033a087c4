#pragma once
// Every call a simulated plugin received, in order, with its arguments as they crossed the bridge,
// so tests can assert on what the system asked for. Safe from any thread.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/java/java_value.h"

namespace platform::simulation {

struct PluginCall {
    std::string method;
    platform::java::JavaArgs args;
};

class CallLog {
public:
    void Record(std::string method, platform::java::JavaArgs args = {});
    std::vector<PluginCall> Calls() const;
    // The calls of one method, in order.
    std::vector<PluginCall> CallsTo(std::string_view method) const;
    int Count(std::string_view method) const;
    void Clear();

private:
    mutable std::mutex mutex;
    std::vector<PluginCall> calls;
};

}  // namespace platform::simulation
