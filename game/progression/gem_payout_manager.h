#pragma once
// The gem payouts of the game's offers, by kind.
class GemPayoutManager {
public:
    enum class GemPayout {
        IAPStoreRewarded = 0,
        BonusLevel = 1,
        LevelMultiple = 2,
        Store = 3,
        LevelBase = 4,
        IAPStoreFree = 5
    };

    static constexpr int IAPStoreRewarded = 10;
    static constexpr int BonusLevel = 14;
    static constexpr int LevelMultiple = 12;
    static constexpr int Store = 10;
    static constexpr int LevelBase = 3;
    static constexpr int IAPStoreFree = 3;

    // Any value outside the kinds (an authored number, say) pays as the rewarded store offer.
    static int GetPayoutForType(GemPayout payout);
};
