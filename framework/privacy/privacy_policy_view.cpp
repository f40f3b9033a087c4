/*
 * Runs one native popup from request to answer. `Show` creates the proxy object that receives the
 * close message, gathers texts and addresses, calls the Java class and then suspends on a
 * completion source. The close message travels through the controller's event to `OnPopupClosed`,
 * which removes the proxy and completes that source, and `Show` resumes to build the result. The
 * completion source doubles as the "showing" flag, so each way out of `Show` after setting it has
 * to clear it.
 */
#include "framework/privacy/privacy_policy_view.h"

#include <exception>

#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/metadata/application_metadata_service.h"
#include "framework/privacy/localization_texts.h"
#include "framework/privacy/privacy_policy_view_config_node.h"
#include "framework/privacy/privacy_policy_view_controller.h"
#include "framework/utilities/errors.h"
#include "framework/utilities/native_proxy_utility.h"
#include "platform/java/java_bridge.h"

namespace Veldane::Privacy {

namespace {

using Native::NativeProxyUtility;

struct PopupTexts {
    std::string title, content, termsButton, privacyButton, acknowledgeButton, cancelMessage;
};

PopupTexts PlainTexts(const PrivacyPolicyViewConfigNode& node) {
    // Filled by position, so the order must follow the members of `PopupTexts`, with terms before
    // privacy. All are strings, so a swap would still compile.
    return {node.popupTitleText,
            node.popupContentText,
            node.termsOfServiceButtonLabelText,
            node.privacyPolicyButtonLabelText,
            node.acknowledgeButtonLabelText,
            node.cancelMessageText};
}

PopupTexts ChooseTexts(const PrivacyPolicyViewConfigNode& node) {
    auto localization = Core::GetService<Localization::ILocalizationService>();
    // Tested before the node's flag so that a node which asks for localization without getting it
    // logs an error and still shows its plain texts. With the flag off, the absence is not logged.
    if (!localization || !LocalizationTexts::HasLookup()) {
        if (node.useLocalizationModule) Log::Error(PrivacyPolicyView::kNoLocalization);
        return PlainTexts(node);
    }
    if (!node.useLocalizationModule) return PlainTexts(node);
    PopupTexts texts;
    texts.title = LocalizationTexts::GetString(*localization, node.popupTitleKey);
    texts.content = LocalizationTexts::GetString(*localization, node.popupContentKey);
    texts.termsButton = LocalizationTexts::GetString(*localization, node.termsOfServiceButtonLabelKey);
    texts.privacyButton = LocalizationTexts::GetString(*localization, node.privacyPolicyButtonLabelKey);
    texts.acknowledgeButton = LocalizationTexts::GetString(*localization, node.acknowledgeButtonLabelKey);
    texts.cancelMessage = LocalizationTexts::GetString(*localization, node.cancelMessageKey);
    return texts;
}

}  // namespace

ConsentType PrivacyPolicyView::SupportedConsentTypes() const {
    return ConsentType::PrivacyPolicy | ConsentType::Analytics | ConsentType::Profiling |
           ConsentType::Over16YearsOld;
}

engine::Task<ConsentViewResult> PrivacyPolicyView::Show(std::vector<ConsentState> states) {
    // A second call gets an error result, not an exception, and leaves the first popup's state
    // untouched.
    if (taskCompletionSource) co_return ConsentViewResult(std::string(kAlreadyShowing));
    // Keeps the view alive across the wait even if the caller drops it. The view must be owned by
    // a `shared_ptr`, else this throws `std::bad_weak_ptr`.
    auto self = shared_from_this();
    taskCompletionSource.emplace();
    // Source and task exist before the popup is shown, because `OnPopupClosed` ignores a close
    // that finds no source.
    engine::Task<bool> closed = taskCompletionSource->GetTask();
    try {
        auto* controller =
            NativeProxyUtility::GetOrAddNativeProxy<PrivacyPolicyViewController>(ProxyObjectName);
        if (!controller)
            throw InvalidOperationException("The privacy popup's proxy object could not be created.");
        // The handler lives in the proxy's event; a strong pointer there would tie the view's life
        // to the proxy.
        std::weak_ptr<PrivacyPolicyView> weak = self;
        popupClosedHandler = controller->PopupClosed.Add([weak] {
            if (auto view = weak.lock()) view->OnPopupClosed();
        });

        // Checked before any Java call, so a missing service fails the ask with nothing on screen.
        auto metadata = Core::GetService<Metadata::IApplicationMetadataService>();
        if (!metadata)
            throw InvalidOperationException(
                "PrivacyPolicyView requires IApplicationMetadataService, which is not registered.");
        const std::string privacyPolicyUrl = metadata->GetPrivacyPolicyUrl();
        const std::string termsOfServiceUrl = metadata->GetTermsOfServiceUrl();

        auto config = Core::Config();
        auto node = config ? config->GetDeserializedPropertyTree<PrivacyPolicyViewConfigNode>(
                                 PrivacyPolicyViewConfigNode::kKey)
                           : nullptr;
        // With no config or no node, the defaults in the class apply: pause on, localization asked
        // for, English plain texts.
        if (!node) node = std::make_shared<PrivacyPolicyViewConfigNode>();
        namespace java = platform::java;
        java::JavaBridge::CallStatic(PopupJavaClass, "ConfigureTosAndPrivacyPolicyPopup",
                                     {node->pauseOrvinWhenDisplayingPopup});
        const PopupTexts texts = ChooseTexts(*node);
        // Eight strings matched by position: five texts, the terms address, the privacy address,
        // then the cancel message.
        java::JavaBridge::CallStatic(
            PopupJavaClass, "ShowTosAndPrivacyPolicyPopup",
            {texts.title, texts.content, texts.termsButton, texts.privacyButton, texts.acknowledgeButton,
             termsOfServiceUrl, privacyPolicyUrl, texts.cancelMessage});
    } catch (...) {
        // Nothing will close a popup that never showed: leave no proxy behind and let the ask fail.
        ReleaseProxy();
        // Left set, it would make every later `Show` on this view answer `kAlreadyShowing`.
        taskCompletionSource.reset();
        throw;
    }

    co_await closed;
    taskCompletionSource.reset();
    std::vector<ConsentState> granted;
    granted.reserve(states.size());
    // The incoming status is not looked at: a type passed in as `Denied` comes back `Granted`, and
    // an empty list gives an empty result.
    for (const auto& state : states) granted.emplace_back(state.ConsentType(), ConsentStatus::Granted);
    co_return ConsentViewResult(std::move(granted));
}

void PrivacyPolicyView::OnPopupClosed() {
    // Released before completing: the resumed code may open a new popup under the same proxy name,
    // and a later release would remove that one.
    ReleaseProxy();
    if (!taskCompletionSource) return;
    // Completing resumes `Show`, which clears the member; the copy keeps the source alive meanwhile.
    engine::TaskCompletionSource<bool> source = *taskCompletionSource;
    source.TrySetResult(true);
}

// Shared by the close and the failure path, so it copes with a missing proxy and with a handler
// that was never added, where the id is still 0.
void PrivacyPolicyView::ReleaseProxy() {
    if (auto* controller = NativeProxyUtility::GetNativeProxy<PrivacyPolicyViewController>(ProxyObjectName)) {
        if (popupClosedHandler) controller->PopupClosed.Remove(popupClosedHandler);
        NativeProxyUtility::RemoveNativeProxy<PrivacyPolicyViewController>(ProxyObjectName);
    }
    popupClosedHandler = 0;
}

}  // namespace Veldane::Privacy
