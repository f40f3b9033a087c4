#pragma once
// The bonus area's chest: its opening animation pays, when the chest lands, a tenth of the
// blade's upgrade price in cash and 14 gems as flying coins from where it stands, and removes
// the chest when it has left.
#include "engine/core/component.h"

class ChestPayout : public engine::Component {
public:
    static constexpr float kCashShare = 0.1f;
    static constexpr float kGems = 14.f;
    static constexpr const char* kItem = "BonusLevel";

    ChestPayout();
    ~ChestPayout() override;

    // Animation events.
    void OnChestLanded();
    void OnLeaveCompleted();

    // The chest's cash for a blade upgrade price: a tenth, to the nearest whole, halves to even.
    static float CashFor(float bladeCost);
};
