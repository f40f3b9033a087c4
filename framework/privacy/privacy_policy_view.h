#pragma once
// The publisher's native privacy-policy and terms-of-service popup as a consent view. The user
// can only accept, so the view grants every type it was shown with. The popup's only reply is the
// engine message "NativePopupClosed" to the proxy object "core_default_pp_tos_view"; there is no
// time-out and no cancel result.
//
// Texts come from the localization service by the node's keys when the node asks for it and the
// service is there, else from the node's plain texts; the addresses from the metadata service.
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/task.h"
#include "framework/privacy/i_consent_view.h"

namespace Veldane::Privacy {

class PrivacyPolicyView : public IConsentView, public std::enable_shared_from_this<PrivacyPolicyView> {
public:
    static constexpr const char* ProxyObjectName = "core_default_pp_tos_view";
    static constexpr const char* PopupJavaClass = "com.quorvel.privacy.PrivacyPopup";
    static constexpr const char* kAlreadyShowing = "Can't show multiple consent screens at once";
    static constexpr const char* kNoLocalization =
        "There is no Localization module in the project. Check your Privacy Policy View Config Node.";

    // PrivacyPolicy, Analytics, Profiling and Over16YearsOld: 23.
    ConsentType SupportedConsentTypes() const override;
    // Grants every given state once the popup has closed. Faults when the metadata service or the
    // popup plugin is missing.
    engine::Task<ConsentViewResult> Show(std::vector<ConsentState> states) override;

    bool IsShowing() const { return taskCompletionSource.has_value(); }

private:
    void OnPopupClosed();
    void ReleaseProxy();

    std::optional<engine::TaskCompletionSource<bool>> taskCompletionSource;
    engine::Event<>::Id popupClosedHandler = 0;
};

}  // namespace Veldane::Privacy
