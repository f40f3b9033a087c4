#pragma once
// Read-only view of the frame loop's clocks, for game code.
#include <chrono>
#include <cstdint>

namespace engine {

class Time {
public:
    static float DeltaTime();  // scaled; the fixed step inside FixedUpdate
    static float UnscaledDeltaTime();
    static float FixedDeltaTime();
    static double GameTime();  // scaled time since start (the step's time in FixedUpdate)
    static double UnscaledTime();
    static double RealtimeSinceStartup();
    static float TimeScale();
    static void SetTimeScale(float scale);
    static int64_t FrameCount();
    static bool InFixedTimeStep();
    static std::chrono::system_clock::time_point DeviceNow();
};

}  // namespace engine
