#pragma once
// The privacy popup as the player sees it in the desktop game: a full-screen interface overlay
// above every game screen, built while the plugin has a popup pending and removed once it is
// answered. Its buttons open the terms and the privacy page and accept the popup; a tap beside the
// panel is the player trying to leave, which keeps the popup and shows its cancel message.
//
// The overlay lives on a persistent object so that scene changes never take it away; the plugin's
// state is read each frame (it may change on the plugin's thread).
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine::ui {
class Text;
}

namespace platform {

class PrivacyPopupOverlay : public engine::Component {
public:
    // Creates the persistent object with the overlay; once per process.
    static PrivacyPopupOverlay* Install();

    void Update() override;

    // For tests: whether the panel is up, and its texts.
    bool Showing() const { return static_cast<bool>(panel); }
    engine::GameObject* Panel() const { return panel.Get(); }

private:
    void Build();
    void Remove();

    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::ui::Text> cancelText;
};

}  // namespace platform
