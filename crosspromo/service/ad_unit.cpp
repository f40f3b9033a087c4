/*
 * Maps each ad unit to the fixed name used in log lines.
 */
#include "crosspromo/service/ad_unit.h"

namespace Veldane::CrossPromo {

std::string ToString(AdUnit unit) {
    switch (unit) {
        case AdUnit::EmbeddedSquare:
            return "EmbeddedSquare";
        case AdUnit::Banner:
            return "Banner";
        case AdUnit::Interstitial:
            return "Interstitial";
        case AdUnit::Rewarded:
            return "Rewarded";
    }
    // A value outside the enum, such as 7, lands here and gives "7".
    return std::to_string(static_cast<int32_t>(unit));
}

}  // namespace Veldane::CrossPromo
