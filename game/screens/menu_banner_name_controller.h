#pragma once
// The title over a row of tab toggles: it shows the name of the first tab that is on, and keeps
// its text while none is.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

class MenuBannerNameController : public engine::Component {
public:
    struct ToggleDetails {
        engine::Ref<engine::ui::Toggle> toggle;
        std::string name;
    };

    // Authored.
    engine::Ref<engine::ui::Text> text;
    std::vector<ToggleDetails> allToggles;

    ~MenuBannerNameController() override;

    void Start() override;
    void OnToggleChanged(bool);

private:
    std::vector<engine::Subscription> subscriptions;
};
