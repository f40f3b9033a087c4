#pragma once
// A reward of gems, flying in from the screen centre to the top bar.
#include "game/screens/reward.h"

class GemReward : public Reward {
public:
    static constexpr const char* kItem = "DailyReward";

    int payout = 0;

    void Payout() override;
};
