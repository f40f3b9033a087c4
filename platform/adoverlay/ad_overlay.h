#pragma once
// The simulated phone's ads as the player sees them in the desktop game, drawn like the privacy
// popup: a full-screen ad (the mediation service's or a cross-promotion web-view promotion) is a
// full-screen interface overlay naming its unit, network and creative, with a tap area that
// clicks and a close button; a rewarded video closed before its length has played earns nothing.
// A banner shown by either is a strip at the bottom centre; a cross-promotion banner's strip takes
// taps as clicks.
//
// The overlay lives on a persistent object and reads the plugins' state each frame (either may
// change it on another thread), building a panel when an ad comes up and removing it when it goes.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine::ui {
class Text;
}

namespace platform {

class AdOverlay : public engine::Component {
public:
    // Creates the persistent object with the overlay; once per process.
    static AdOverlay* Install();

    void Update() override;

    // For tests.
    engine::GameObject* FullScreen() const { return fullScreen.Get(); }
    engine::GameObject* BannerStrip() const { return banner.Get(); }

private:
    struct Shown {
        std::string key;  // which ad, so another one rebuilds the panel
        std::string title;
        std::string unit, network, creative;
        bool crossPromotion = false;
        bool rewarded = false;
        double lengthSeconds = 0;
    };
    void BuildFullScreen(const Shown& shown);
    void BuildBanner(const Shown& shown);

    engine::Ref<engine::GameObject> fullScreen;
    engine::Ref<engine::GameObject> banner;
    engine::Ref<engine::ui::Text> progress;
    std::string fullScreenKey, bannerKey;
    bool fullScreenCrossPromotion = false;
    bool fullScreenRewarded = false;
    double shownAt = 0;
    double lengthSeconds = 0;
};

}  // namespace platform
