#include "game/screens/transition_ui_element.h"

#include "engine/core/debug.h"

namespace {
// Polled once per frame by the awaiting task.
struct TransitionEnd {
    engine::Ref<TransitionUIElement> element;
    bool IsDone() const { return !element || !element->IsTransition; }
};
}  // namespace

TransitionUIElement::TransitionUIElement() {
    AddMessageHandler("OnTransitionCompleted", [this](const std::string&) { OnTransitionCompleted(); });
}

TransitionUIElement::~TransitionUIElement() = default;

engine::Task<> TransitionUIElement::Activate() {
    if (IsTransition) co_return;
    if (!anim) {
        // Nothing would ever end it, and the caller waits for the end.
        engine::Debug::LogError("TransitionUIElement has no animator; the transition is skipped", this);
        co_return;
    }
    IsTransition = true;
    anim->SetTrigger("Transition");
    // A named awaitable: temporaries inside a co_await expression are not safe with every compiler.
    const TransitionEnd end{engine::Ref<TransitionUIElement>(this)};
    co_await end;
}

void TransitionUIElement::OnTransitionCompleted() {
    IsTransition = false;
}
