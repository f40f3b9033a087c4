#pragma once
// The confirm/cancel dialog. A feature opens it with its texts and a callback, and hears which
// button the player pressed; the exit animation hides the object when it ends.
#include <functional>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"

class SimpleMessagingSystemController : public engine::Component {
public:
    enum class ReturnType { Confirm = 0, Cancel = 1, Unknown = 99 };
    using Callback = std::function<void(ReturnType)>;

    bool IsActive = false;
    // Authored.
    engine::Ref<engine::ui::Text> titleText, bodyText, confirmText, cancelText;
    engine::Ref<engine::Animator> anim;  // trigger "Deactivate" plays the exit

    SimpleMessagingSystemController();
    ~SimpleMessagingSystemController() override;

    void Activate(std::string title, std::string body, std::string confirm, std::string cancel,
                  Callback callbackDelegate);
    void OnConfirmButtonPressed();
    void OnCancelButtonPressed();
    void Deactivate();
    // The exit animation's event.
    void OnExitAnimationCompleted();

    bool HasCallback() const { return static_cast<bool>(callback); }

private:
    void Answer(ReturnType result);

    Callback callback;
};
