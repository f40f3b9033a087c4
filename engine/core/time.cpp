/*
 * Answers each clock query from the current runtime's TimeState, which T() looks up afresh on
 * every call. Without a runtime the queries read a default TimeState, and setting the scale does
 * nothing.
 */
#include "engine/core/time.h"

#include "engine/core/runtime.h"

namespace engine {

namespace {
const TimeState& T() {
    static const TimeState none;
    Runtime* r = Runtime::Current();
    return r ? r->GetTime() : none;
}
}  // namespace

float Time::DeltaTime() {
    return T().deltaTime;
}
float Time::UnscaledDeltaTime() {
    return T().unscaledDeltaTime;
}
float Time::FixedDeltaTime() {
    return T().fixedDeltaTime;
}
// Inside a fixed step, game time is the fixed step's own time.
double Time::GameTime() {
    return T().inFixedStep ? T().fixedTime : T().time;
}
double Time::UnscaledTime() {
    return T().unscaledTime;
}
double Time::RealtimeSinceStartup() {
    return T().realtimeSinceStartup;
}
float Time::TimeScale() {
    return T().timeScale;
}
void Time::SetTimeScale(float scale) {
    // Negative scales become 0, so -0.5 stops scaled time instead of reversing it.
    if (Runtime* r = Runtime::Current()) r->MutableTime().timeScale = scale < 0.f ? 0.f : scale;
}
int64_t Time::FrameCount() {
    return T().frameCount;
}
bool Time::InFixedTimeStep() {
    return T().inFixedStep;
}
std::chrono::system_clock::time_point Time::DeviceNow() {
    Runtime* r = Runtime::Current();
    // With no runtime, device time comes straight from the system clock.
    return r ? r->DeviceNow() : std::chrono::system_clock::now();
}

}  // namespace engine
