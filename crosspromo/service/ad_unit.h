#pragma once
// The cross-promotion ad units and the square's reaction to a click.
#include <cstdint>
#include <string>

namespace Veldane::CrossPromo {

enum class AdUnit : int32_t { EmbeddedSquare = 0, Banner = 1, Interstitial = 2, Rewarded = 3 };

enum class EmbeddedSquareBehaviourOnClick : int32_t { DoNothing = 0, ShowNextVideo = 1, Hide = 2 };

// "EmbeddedSquare", "Banner", ...; the number for any other value.
std::string ToString(AdUnit unit);

}  // namespace Veldane::CrossPromo
