/*
 * Maps an offer's kind to its fixed number of gems, without state.
 */
#include "game/progression/gem_payout_manager.h"

int GemPayoutManager::GetPayoutForType(GemPayout payout) {
    switch (payout) {
        case GemPayout::BonusLevel:
            return BonusLevel;
        case GemPayout::LevelMultiple:
            return LevelMultiple;
        case GemPayout::Store:
            return Store;
        case GemPayout::LevelBase:
            return LevelBase;
        case GemPayout::IAPStoreFree:
            return IAPStoreFree;
        // The rewarded store offer has no case of its own and lands here, as would a new kind
        // added without one.
        default:
            return IAPStoreRewarded;
    }
}
