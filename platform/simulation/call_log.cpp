/*
 * Appends plugin calls to one vector and answers questions about it, each method holding the log's
 * own mutex for its whole run. Queries return copies or counts, so a result stays unchanged while
 * other threads keep recording.
 */
#include "platform/simulation/call_log.h"

namespace platform::simulation {

void CallLog::Record(std::string method, platform::java::JavaArgs args) {
    std::lock_guard lock(mutex);
    calls.push_back({std::move(method), std::move(args)});
}

std::vector<PluginCall> CallLog::Calls() const {
    std::lock_guard lock(mutex);
    return calls;
}

std::vector<PluginCall> CallLog::CallsTo(std::string_view method) const {
    std::lock_guard lock(mutex);
    std::vector<PluginCall> out;
    for (const auto& c : calls)
        if (c.method == method) out.push_back(c);
    return out;
}

int CallLog::Count(std::string_view method) const {
    std::lock_guard lock(mutex);
    int n = 0;
    // The comparison adds 1 or 0.
    for (const auto& c : calls) n += c.method == method;
    return n;
}

void CallLog::Clear() {
    std::lock_guard lock(mutex);
    calls.clear();
}

}  // namespace platform::simulation
