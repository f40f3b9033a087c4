#pragma once
// The component on the native proxy object "core_default_pp_tos_view": the popup plugin's close
// message "NativePopupClosed" (its argument is ignored) becomes the `PopupClosed` event.
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace Veldane::Privacy {

class PrivacyPolicyViewController : public engine::Component {
public:
    static constexpr const char* kCloseMessage = "NativePopupClosed";

    engine::Event<> PopupClosed;

    void Awake() override;
    void NativePopupClosed(const std::string& message);
};

}  // namespace Veldane::Privacy
