#pragma once
// Node "core.default_pp_screen": the privacy-policy popup's texts, as localization keys or as
// plain texts, and whether the engine pauses while the popup is up.
#include <string>
#include <vector>

#include "framework/core/config/config_node.h"
#include "framework/metadata/application_metadata_config_node.h"

namespace Veldane::Privacy {

class PrivacyPolicyViewConfigNode : public Config::ConfigNode {
public:
    static constexpr const char* kKey = "core.default_pp_screen";
    static constexpr const char* kAssetName = "Privacy Policy View Config Node";
    std::string Key() const override { return kKey; }

    // Kept for authored nodes; the popup takes its addresses from the metadata service.
    std::string termsOfServiceUrl;
    std::string privacyPolicyUrl;
    std::vector<Metadata::LocalizedPrivacyPolicyUrls> localizedUrls;
    int32_t companyIndex = 0;

    bool pauseOrvinWhenDisplayingPopup = true;
    bool useLocalizationModule = true;
    std::string popupTitleKey = "pp_popup_title";
    std::string popupContentKey = "pp_popup_contents_both";
    std::string privacyPolicyButtonLabelKey = "pp_privacy_policy_button_label";
    std::string termsOfServiceButtonLabelKey = "pp_tos_button_label";
    std::string acknowledgeButtonLabelKey = "pp_ack_button_label";
    std::string cancelMessageKey = "pp_cancel_label";
    std::string popupTitleText = "Important Notice";
    std::string popupContentText =
        "I confirm I have read and accept the Privacy Policy and Terms of Service.";
    std::string privacyPolicyButtonLabelText = "Privacy Policy";
    std::string termsOfServiceButtonLabelText = "Terms of Service";
    std::string acknowledgeButtonLabelText = "Accept & Continue";
    std::string cancelMessageText = "You need to accept the privacy policy first.";
};

}  // namespace Veldane::Privacy
