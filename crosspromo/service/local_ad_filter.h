#pragma once
// Rejects promotions of apps already installed on the device, asking the player activity's
// package manager each time (nothing cached). Any failure on the way lets the entry through.
#include "crosspromo/service/cross_promo_contracts.h"

namespace Veldane::CrossPromo {

class LocalAdFilter : public IAdFilter {
public:
    void Initialize() override {}
    void Deinitialize() override {}
    bool CanShowAd(const AdFilterArgs& args) override;
};

}  // namespace Veldane::CrossPromo
