#include "engine/core/hand_back.h"

#include "engine/core/main_thread_queue.h"

namespace engine {

bool HandBack::Post(std::function<void()> work) const {
    if (!work) return false;
    // Queued under the gate, so the runtime cannot begin to end between the check and the add.
    return WhileOpen([&] {
        MainThreadQueue::Main().Add([gate = gate, work = std::move(work)] {
            // Drained by a later runtime when this one ended with the work still queued.
            if (HandBack(gate).Open()) work();
        });
    });
}

bool HandBack::Open() const {
    if (!gate) return false;
    std::lock_guard lock(gate->mutex);
    return gate->open;
}

}  // namespace engine
