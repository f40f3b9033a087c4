#pragma once
// The base of every place the mower hands its rolls over to (the shredder, the animals of the
// rewarded bonus area, the delivery drone). A roll's deposit dispatches on the exact type.
#include <limits>

#include "engine/core/component.h"

class GrassDropoff : public engine::Component {
public:
    // The most rolls one hand-over takes.
    int maxDropoff = std::numeric_limits<int>::max();

    ~GrassDropoff() override;
    int MaxDropoff() const { return maxDropoff; }
};
