/*
 * Listens to each toggle set in the list and, on a change, rescans them in order to choose the
 * title.
 */
#include "game/screens/menu_banner_name_controller.h"

MenuBannerNameController::~MenuBannerNameController() = default;

void MenuBannerNameController::Start() {
    for (const auto& details : allToggles)
        if (details.toggle)
            subscriptions.push_back(
                details.toggle->onValueChanged.Subscribe([this](bool on) { OnToggleChanged(on); }));
    // Sets the opening title; the argument is ignored.
    OnToggleChanged(false);
}

void MenuBannerNameController::OnToggleChanged(bool) {
    if (!text) return;
    for (const auto& details : allToggles) {
        if (details.toggle && details.toggle->IsOn()) {
            text->SetText(details.name);
            return;
        }
    }
}
