/*
 * Turns the plugin's close message into an event, and does nothing when no handler is attached.
 */
#include "framework/privacy/privacy_policy_view_controller.h"

namespace Veldane::Privacy {

void PrivacyPolicyViewController::Awake() {
    AddMessageHandler(kCloseMessage, [this](const std::string& message) { NativePopupClosed(message); });
}

void PrivacyPolicyViewController::NativePopupClosed(const std::string&) {
    if (!PopupClosed.Empty()) PopupClosed.Invoke();
}

}  // namespace Veldane::Privacy
