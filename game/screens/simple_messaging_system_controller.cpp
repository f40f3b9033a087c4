/*
 * Shows a two-button dialog and reports the choice through a callback. Activate fills in the texts
 * and stores the callback, a button press goes through Answer to it, and Deactivate starts the
 * exit.
 */
#include "game/screens/simple_messaging_system_controller.h"

#include "engine/core/game_object.h"

SimpleMessagingSystemController::SimpleMessagingSystemController() {
    // The handler's name has to match the message the exit animation sends; its text argument is
    // ignored.
    AddMessageHandler("OnExitAnimationCompleted", [this](const std::string&) { OnExitAnimationCompleted(); });
}

SimpleMessagingSystemController::~SimpleMessagingSystemController() = default;

// Labels that are not set are skipped. A callback still stored is replaced without being called.
void SimpleMessagingSystemController::Activate(std::string title, std::string body, std::string confirm,
                                               std::string cancel, Callback callbackDelegate) {
    gameObject().SetActive(true);
    IsActive = true;
    if (titleText) titleText->SetText(std::move(title));
    if (bodyText) bodyText->SetText(std::move(body));
    if (confirmText) confirmText->SetText(std::move(confirm));
    if (cancelText) cancelText->SetText(std::move(cancel));
    callback = std::move(callbackDelegate);
}

void SimpleMessagingSystemController::OnConfirmButtonPressed() {
    Answer(ReturnType::Confirm);
}

void SimpleMessagingSystemController::OnCancelButtonPressed() {
    Answer(ReturnType::Cancel);
}

void SimpleMessagingSystemController::Answer(ReturnType result) {
    // A copy: the callback may store a new one (open another dialog) while it runs.
    if (Callback current = callback) current(result);
    Deactivate();
}

// Called directly, it drops the callback unanswered. The object stays active here so that the exit
// can play.
void SimpleMessagingSystemController::Deactivate() {
    if (anim) anim->SetTrigger("Deactivate");
    callback = nullptr;
    IsActive = false;
}

void SimpleMessagingSystemController::OnExitAnimationCompleted() {
    gameObject().SetActive(false);
}
