/*
 * Keeps a running revenue total that is loaded once by Initialize, raised by each impression and
 * written back to the preferences as text. Initialize has to run before the first impression, or
 * the stored total is overwritten by one counted from 0.
 */
#include "sdk/ad_impression_tracker.h"

#include <cmath>

#include "engine/core/debug.h"
#include "engine/prefs/player_prefs.h"
#include "framework/utilities/invariant_number.h"
#include "sdk/firebase_binding.h"

namespace Quorvel::HyperCasual {

const std::vector<double>& AdImpressionTracker::RevenueFloors() {
    // Must stay in ascending order, since the search stops at the first floor not passed.
    static const std::vector<double> floors = {0.1, 0.2, 0.3, 0.4, 0.5, 1, 2};
    return floors;
}

// For example, 0.5 gives "ad_revenue_over_0_5".
std::string AdImpressionTracker::FloorEventName(double floor) {
    std::string text = Veldane::FormatInvariant(floor);
    for (char& c : text)
        if (c == '.') c = '_';
    return "ad_revenue_over_" + text;
}

void AdImpressionTracker::Initialize() {
    lifetimeRevenue = 0;
    if (!engine::PlayerPrefs::HasKey(kLifetimeRevenueKey)) return;
    const std::string stored = engine::PlayerPrefs::GetString(kLifetimeRevenueKey, "");
    auto value = Veldane::ParseInvariant(stored);
    if (value && std::isfinite(*value) && *value >= 0)
        lifetimeRevenue = *value;
    else
        engine::Debug::LogWarning(
            "AdImpressionTracker: the stored lifetime revenue is not a number; counted as 0");
}

void AdImpressionTracker::TrackImpression(const std::optional<Parameters>& impression, const std::string&,
                                          std::optional<double> revenue) {
    // Without a record the revenue is ignored too, even if one is given.
    if (!impression || impression->empty()) return;
    IncreaseLifetimeRevenue(revenue);
}

void AdImpressionTracker::IncreaseLifetimeRevenue(std::optional<double> revenue) {
    if (revenue) {
        // A NaN or negative revenue would stay in the store for ever.
        if (std::isfinite(*revenue) && *revenue >= 0)
            lifetimeRevenue += *revenue;
        else
            engine::Debug::LogWarning(
                "AdImpressionTracker: an impression revenue that is not a finite number "
                "of at least 0 is not added: " +
                Veldane::FormatInvariant(*revenue));
    }
    const auto& floors = RevenueFloors();
    // One impression can pass several floors: going from 0.25 to 0.45 with actualFloor at 0 logs
    // 0.1, 0.2, 0.3 and 0.4. A total equal to a floor has not passed it. A new tracker starts at
    // floor 0 again and relies on LogEventOnce for repeats.
    while (actualFloor < static_cast<int>(floors.size()) && lifetimeRevenue > floors[actualFloor]) {
        const double floor = floors[actualFloor++];
        FirebaseBinding::LogEventOnce(FloorEventName(floor));
    }
    engine::PlayerPrefs::SetString(kLifetimeRevenueKey, Veldane::FormatInvariant(lifetimeRevenue));
}

}  // namespace Quorvel::HyperCasual
