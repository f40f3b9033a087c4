/*
 * Puts an answer on the frame loop's timers, going through the main thread's queue when called
 * from another thread. The queued lambda calls ScheduleAnswer again on the main thread, so the
 * latency counts from that moment, not from the original call.
 */
#include "platform/simulation/scheduled_answer.h"

#include "engine/core/debug.h"
#include "engine/core/main_thread_queue.h"
#include "engine/core/runtime.h"
#include "engine/core/task.h"

namespace platform::simulation {

void ScheduleAnswer(double latencySeconds, std::function<void()> answer) {
    if (!engine::IsMainThread()) {
        // The frame loop's timers belong to the main thread; hand the request over first.
        engine::MainThreadQueue::Main().Add([latencySeconds, answer = std::move(answer)]() mutable {
            ScheduleAnswer(latencySeconds, std::move(answer));
        });
        return;
    }
    engine::Runtime* runtime = engine::Runtime::Current();
    if (!runtime) {
        engine::Debug::LogError("A simulated plugin answer was dropped: there is no frame loop");
        return;
    }
    runtime->AddTimer(latencySeconds, std::move(answer));
}

}  // namespace platform::simulation
