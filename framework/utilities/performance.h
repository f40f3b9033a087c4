#pragma once
// Timing probes: `StartExecution(key)` notes the time, `EndExecution(key)` logs the seconds since
// and the same in 60 FPS frames. Nothing in the system calls them; they are for measuring by hand.
#include <functional>
#include <string>

namespace Veldane::Utility {

class Performance {
public:
    static void StartExecution(const std::string& key);
    static void EndExecution(const std::string& key);

    // Seconds on a monotonic clock; replaced in tests, an empty function restores the real one.
    using Clock = std::function<double()>;
    static void SetClock(Clock clock);
};

}  // namespace Veldane::Utility
