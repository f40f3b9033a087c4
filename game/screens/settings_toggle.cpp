/*
 * Flips the settings panel open and shut through an animator flag, and opens two configured pages
 * unless their address is empty.
 */
#include "game/screens/settings_toggle.h"

#include "engine/core/debug.h"
#include "engine/net/url_opener.h"
#include "game/progression/ad_manager.h"

namespace {
// An empty `url` is logged with `context` and nothing is opened.
void OpenPage(const std::string& url, const char* page, const engine::Object* context) {
    if (url.empty()) {
        engine::Debug::LogError(std::string("SettingsToggle: no address is set for the ") + page, context);
        return;
    }
    engine::UrlOpener::Open(url);
}
}  // namespace

SettingsToggle::~SettingsToggle() = default;

void SettingsToggle::ToggleSettings() {
    isEnabled = !isEnabled;
    if (anim) anim->SetBool("Active", isEnabled);
    // Read again at each toggle, opening or closing, so a changed switch shows at the next press.
    if (testerToolsButton) testerToolsButton->SetActive(ADManager::DebugActive);
}

void SettingsToggle::OpenTermsOfService() {
    OpenPage(termsOfServiceUrl, "terms of service", this);
}

void SettingsToggle::OpenPrivacyPolicy() {
    OpenPage(privacyPolicyUrl, "privacy policy", this);
}
