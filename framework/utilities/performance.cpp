/*
 * Measures the time between a start and an end call that share a text key, and logs the result.
 * Start times sit in one process-wide map next to the clock, both guarded by one mutex, so a probe
 * may start on one thread and end on another. Starting a running key or ending an unknown one only
 * logs a notice and changes nothing.
 */
#include "framework/utilities/performance.h"

#include <chrono>
#include <map>
#include <mutex>

#include "framework/logging/log.h"

namespace Veldane::Utility {

namespace {

struct Probes {
    std::mutex mutex;
    std::map<std::string, double> started;
    Performance::Clock clock;
};

Probes& P() {
    static Probes probes;
    return probes;
}

double Now(const Performance::Clock& clock) {
    if (clock) return clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void Performance::StartExecution(const std::string& key) {
    Probes& p = P();
    std::unique_lock lock(p.mutex);
    if (p.started.contains(key)) {
        lock.unlock();
        Log::InfoFormat("The key {0} already is measured. ignoring", key);
        return;
    }
    // The clock runs under the lock, so it must not call back into Performance.
    p.started.emplace(key, Now(p.clock));
}

void Performance::EndExecution(const std::string& key) {
    Probes& p = P();
    std::unique_lock lock(p.mutex);
    auto it = p.started.find(key);
    if (it == p.started.end()) {
        lock.unlock();
        Log::InfoFormat("The key {0} already not being currently measured. ignoring", key);
        return;
    }
    const double seconds = Now(p.clock) - it->second;
    p.started.erase(it);
    lock.unlock();
    // 0.05 seconds gives 0.05 / (1 / 60) = 3 frames.
    const float frames = static_cast<float>(seconds) / (1.f / 60.f);
    Log::InfoFormat("Execution of {0} ended. Measured time: {1}. Approx: {2} 60FPS frames", key, seconds,
                    frames);
}

void Performance::SetClock(Clock clock) {
    std::lock_guard lock(P().mutex);
    P().clock = std::move(clock);
}

}  // namespace Veldane::Utility
