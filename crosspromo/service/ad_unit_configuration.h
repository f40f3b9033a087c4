#pragma once
// Per-unit settings of node "CrossPromo": the default placement and how many entries each
// placement queue prewarms when new waterfall data arrives.
#include <cstdint>
#include <string>

#include "crosspromo/service/ad_unit.h"

namespace Veldane::CrossPromo {

class AdUnitConfiguration {
public:
    virtual ~AdUnitConfiguration() = default;
    std::string defaultPlacementIdentifier = "default";
    int32_t adsDownloadedInAdvance = 1;
};

class BannerAdUnitConfiguration : public AdUnitConfiguration {};
class InterstitialConfiguration : public AdUnitConfiguration {};
class RewardedConfiguration : public AdUnitConfiguration {};

class EmbeddedSquareAdUnitConfiguration : public AdUnitConfiguration {
public:
    EmbeddedSquareAdUnitConfiguration() { adsDownloadedInAdvance = 2; }
    EmbeddedSquareBehaviourOnClick behaviourOnClick = EmbeddedSquareBehaviourOnClick::ShowNextVideo;
};

}  // namespace Veldane::CrossPromo
