#pragma once
// When a simulated plugin answers. The plugins of the publisher SDK answer through engine messages
// or callbacks that the platform delivers on the main thread, so an answer is work run by the
// frame loop once `latencySeconds` of the engine's real time have passed: never inside the call
// that asked, and stepped by hand in tests like every other clock.
#include <functional>

namespace platform::simulation {

// From any thread. Without a frame loop the answer is dropped with a logged error, as a plugin
// whose process has no engine would never be heard.
void ScheduleAnswer(double latencySeconds, std::function<void()> answer);

}  // namespace platform::simulation
