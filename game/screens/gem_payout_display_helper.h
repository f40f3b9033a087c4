#pragma once
// A label that shows one of the gem payouts, between authored texts.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"
#include "game/progression/gem_payout_manager.h"

class GemPayoutDisplayHelper : public engine::Component {
public:
    // Authored.
    GemPayoutManager::GemPayout payoutType = GemPayoutManager::GemPayout::IAPStoreRewarded;
    engine::Ref<engine::ui::Text> displayText;
    std::string prependString;
    std::string postpendString;

    void Awake() override;
};
