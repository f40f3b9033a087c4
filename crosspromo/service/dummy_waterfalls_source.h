#pragma once
// A waterfall source that delivers nothing: no controller ever becomes available.
#include "crosspromo/service/cross_promo_contracts.h"

class DummyWaterfallsSource : public Veldane::CrossPromo::IWaterfallsSource {
public:
    void Initialize(ControllerLookup) override {}
    void Deinitialize() override {}
    engine::Task<std::shared_ptr<Veldane::CrossPromo::IAdSignature>> GetSkAdNetworkSignatureAsync(
        const std::string&, Veldane::CrossPromo::AdUnit, const std::string&) override {
        return engine::FromResult(std::shared_ptr<Veldane::CrossPromo::IAdSignature>());
    }
};
