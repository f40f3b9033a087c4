/*
 * Gives each ad type a fixed name; the views point at string literals, so they stay valid
 * throughout the run.
 */
#include "sdk/ads_provider.h"

namespace Quorvel::HyperCasual {

std::string_view AdTypeName(AdType type) {
    switch (type) {
        case AdType::interstitial:
            return "interstitial";
        case AdType::rewarded:
            return "rewarded";
        case AdType::banner:
            return "banner";
    }
    return "interstitial";
}

}  // namespace Quorvel::HyperCasual
