#pragma once
// The components on the named proxy objects the web-view plugin sends its interstitial and banner
// reports to; each message carries the ad's identifier. They log the message and hand it to their
// controller; a report that comes while no controller is set is dropped.
#include <string>

#include "engine/core/component.h"

namespace Veldane::CrossPromo {

class InterstitialController;
class BannerController;

class InterstitialCommunication : public engine::Component {
public:
    void Awake() override;
    void Initialize(InterstitialController* interstitialController) { controller = interstitialController; }
    void Deinitialize() { controller = nullptr; }

private:
    InterstitialController* controller = nullptr;
};

class BannerCommunication : public engine::Component {
public:
    void Awake() override;
    void Initialize(BannerController* bannerController) { controller = bannerController; }
    void Deinitialize() { controller = nullptr; }

private:
    BannerController* controller = nullptr;
};

}  // namespace Veldane::CrossPromo
