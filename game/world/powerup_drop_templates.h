#pragma once
// The items the mower's power-ups drop on the island, as templates "PowerupDrop/" + the type's
// name: a glowing crate in the power-up's colour over a trigger the mower drives onto.
namespace game {

void RegisterPowerupDropTemplates();

}  // namespace game
