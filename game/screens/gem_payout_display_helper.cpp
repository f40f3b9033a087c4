/*
 * Writes the payout between the two authored texts when the component wakes.
 */
#include "game/screens/gem_payout_display_helper.h"

void GemPayoutDisplayHelper::Awake() {
    if (engine::ui::Text* text = displayText.Get())
        text->SetText(prependString + std::to_string(GemPayoutManager::GetPayoutForType(payoutType)) +
                      postpendString);
}
