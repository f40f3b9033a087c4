#pragma once
// Adds the revenue of every paid impression to the device's lifetime ad revenue and sends a
// once-per-device event each time the lifetime revenue passes one of the fixed floors. On the
// object "AdImpressionTracker" under the ad-network provider. Main thread only.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "sdk/parameters.h"

namespace Quorvel::HyperCasual {

class AdImpressionTracker : public engine::Component {
public:
    static constexpr const char* kObjectName = "AdImpressionTracker";
    static constexpr const char* kLifetimeRevenueKey = "TQ_LIFETIME_REVENUE";

    // Loads the stored lifetime revenue; an unreadable one counts as 0.
    void Initialize();
    // Nothing for an absent (empty) record.
    void TrackImpression(const std::optional<Parameters>& impression, const std::string& mediationName,
                         std::optional<double> revenue);

    double LifetimeRevenue() const { return lifetimeRevenue; }
    static const std::vector<double>& RevenueFloors();
    // "ad_revenue_over_" and the floor with "." written as "_".
    static std::string FloorEventName(double floor);

private:
    void IncreaseLifetimeRevenue(std::optional<double> revenue);

    double lifetimeRevenue = 0;
    int actualFloor = 0;
};

}  // namespace Quorvel::HyperCasual
