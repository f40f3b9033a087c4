/*
 * Turns animation events, called directly or sent as messages by name, into actions on the object,
 * its followers or its animator. The constructor ties each message name to the method of that
 * name. Destroy and Deactivate deal with the followers first and their own object last, while the
 * parameter setters look the animator up at each call.
 */
#include "game/progression/simple_animation_callback_handler.h"

#include "engine/anim/animator.h"
#include "engine/core/debug.h"
#include "engine/core/runtime.h"

namespace {
// Returns null after a warning when there is no animator, and the callers then do nothing.
engine::Animator* OwnAnimator(const engine::Component& self) {
    engine::Animator* animator = self.GetComponent<engine::Animator>();
    if (!animator)
        engine::Debug::LogWarning("SimpleAnimationCallbackHandler: its object has no animator", &self);
    return animator;
}
}  // namespace

SimpleAnimationCallbackHandler::SimpleAnimationCallbackHandler() {
    // The message's text is ignored here and for Deactivate; the other three take it as the
    // parameter name.
    AddMessageHandler("Destroy", [this](const std::string&) { Destroy(); });
    AddMessageHandler("Deactivate", [this](const std::string&) { Deactivate(); });
    AddMessageHandler("SetTrigger", [this](const std::string& a) { SetTrigger(a); });
    AddMessageHandler("SetBoolTrue", [this](const std::string& a) { SetBoolTrue(a); });
    AddMessageHandler("SetBoolFalse", [this](const std::string& a) { SetBoolFalse(a); });
}

SimpleAnimationCallbackHandler::~SimpleAnimationCallbackHandler() = default;

void SimpleAnimationCallbackHandler::Destroy() {
    // A follower that is already gone is skipped, so the list may hold dead references.
    for (const auto& follower : followers)
        if (follower) engine::Destroy(follower.Get());
    engine::Destroy(&gameObject());
}

void SimpleAnimationCallbackHandler::Deactivate() {
    // A copy: hiding a follower may run code that edits the list.
    const auto objects = followers;
    for (const auto& follower : objects)
        if (follower) follower->SetActive(false);
    gameObject().SetActive(false);
}

void SimpleAnimationCallbackHandler::SetTrigger(const std::string& trigger) {
    if (auto* animator = OwnAnimator(*this)) animator->SetTrigger(trigger);
}

void SimpleAnimationCallbackHandler::SetBoolTrue(const std::string& boolString) {
    if (auto* animator = OwnAnimator(*this)) animator->SetBool(boolString, true);
}

void SimpleAnimationCallbackHandler::SetBoolFalse(const std::string& boolString) {
    if (auto* animator = OwnAnimator(*this)) animator->SetBool(boolString, false);
}
