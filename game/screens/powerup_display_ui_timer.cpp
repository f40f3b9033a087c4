/*
 * Polls its power-up each frame instead of subscribing to it. Update destroys the badge when the
 * power-up is gone or inactive, and otherwise shows the endless mark or the seconds left.
 */
#include "game/screens/powerup_display_ui_timer.h"

#include <cmath>
#include <cstdio>

#include "engine/core/runtime.h"

PowerupDisplayUITimer::~PowerupDisplayUITimer() = default;

void PowerupDisplayUITimer::Initialize(PowerUp& powerup, const engine::Object* by) {
    powerUp = &powerup;
    owner = engine::Ref<engine::Object>(const_cast<engine::Object*>(by));
    // An empty reference alone cannot tell "never had an owner" from "the owner is gone", so this
    // is remembered apart.
    owned = by != nullptr;
}

PowerUp* PowerupDisplayUITimer::GetPowerUp() const {
    if (owned && !owner) return nullptr;
    return powerUp;
}

std::string PowerupDisplayUITimer::Format(float remaining) {
    // The frame after a power-up passes 0 it is still running; it shows 0:00, not a minus.
    const long long whole = remaining > 0.f ? static_cast<long long>(std::floor(remaining)) : 0;
    char text[32];
    // 65.9 seconds floor to 65 and give "1:05"; there is no hour field, so 3600 gives "60:00".
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    return text;
}

void PowerupDisplayUITimer::Update() {
    PowerUp* p = GetPowerUp();
    if (!p || !p->IsActive()) {
        engine::Destroy(&gameObject());
        return;
    }
    const float remaining = p->SecondsRemaining();
    if (std::isinf(remaining)) {
        if (showingInfinite) return;
        showingInfinite = true;
        if (engine::GameObject* endless = inifiniteObject.Get()) endless->SetActive(true);
        if (engine::ui::Text* text = displayText.Get()) text->gameObject().SetActive(false);
        return;
    }
    const float second = remaining > 0.f ? std::floor(remaining) : 0.f;
    // The stored value starts at -1, which no floored second can equal, so the first finite update
    // writes the label.
    if (second == lastSecondCheck) return;
    lastSecondCheck = second;
    ++rebuilds;
    if (engine::ui::Text* text = displayText.Get()) text->SetText(Format(remaining));
}
