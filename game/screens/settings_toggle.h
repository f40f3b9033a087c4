#pragma once
// The settings panel's open/close button, and its links to the publisher's terms of service
// and privacy policy. The tester-tools button appears only when the remote tester switch is on.
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

class SettingsToggle : public engine::Component {
public:
    // Authored.
    engine::Ref<engine::Animator> anim;  // bool "Active": the panel is open
    bool isEnabled = false;
    engine::Ref<engine::GameObject> testerToolsButton;
    // Settings of the build.
    std::string termsOfServiceUrl;
    std::string privacyPolicyUrl;

    ~SettingsToggle() override;

    void ToggleSettings();
    void OpenTermsOfService();
    void OpenPrivacyPolicy();
};
