#pragma once
// The countdown badge of a running power-up: minutes and seconds ("1:05"), or the endless mark
// for a power-up without end. It destroys itself once the power-up has ended; the label is
// rebuilt only when the shown second changes.
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"
#include "game/world/power_up.h"

class PowerupDisplayUITimer : public engine::Component {
public:
    // Authored.
    engine::Ref<engine::ui::Text> displayText;
    engine::Ref<engine::GameObject> inifiniteObject;

    ~PowerupDisplayUITimer() override;
    void Update() override;

    // `owner`: the object whose end ends the power-up (its mower), or none for one that lives
    // for the process.
    void Initialize(PowerUp& powerup, const engine::Object* owner = nullptr);
    PowerUp* GetPowerUp() const;

    // "{minutes}:{seconds:00}" of `remaining` seconds, never below 0:00.
    static std::string Format(float remaining);
    int Rebuilds() const { return rebuilds; }

private:
    PowerUp* powerUp = nullptr;
    engine::Ref<engine::Object> owner;
    bool owned = false;
    float lastSecondCheck = -1.f;
    bool showingInfinite = false;
    int rebuilds = 0;
};
