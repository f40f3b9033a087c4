#pragma once
// The top bar, the screen layer over every other screen. Here is its batching of roll sales:
// each roll of a sale hands its value in, and the bar holds the values back and pays them in a
// few lumps (the first fifth of a sale never pays by itself; the last roll always pays what is
// held). The counters, switches and flying payouts come with the top bar.
#include <utility>

#include "engine/core/component.h"

class ConstantCanvas : public engine::Component {
public:
    ~ConstantCanvas() override;

    // A roll at `percent` of its sale (its index / the sale's size) worth `value`: whether to
    // pay now, and the held amount to pay.
    std::pair<bool, float> OnDepositedGrassRoll(float percent, float value);

    float TotalHeldValue() const { return totalHeldValue; }
    double LastPayoutTime() const { return lastPayoutTime; }

private:
    double lastPayoutTime = -1.0;
    float totalHeldValue = 0.f;
};
