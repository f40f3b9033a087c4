/*
 * Forwards a collider's entry to the authored area, ignoring colliders with no PlayerController on
 * them or above them and doing nothing while no area is set.
 */
#include "game/world/rv_level_entrance_trigger.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "game/world/activatable_rv_level.h"
#include "game/world/player_controller.h"

RVLevelEntranceTrigger::~RVLevelEntranceTrigger() = default;

void RVLevelEntranceTrigger::OnTriggerEnter(engine::Collider& other) {
    PlayerController* player = other.gameObject().GetComponentInParent<PlayerController>(true);
    if (ActivatableRVLevel* level = area.Get(); player && level) level->OnEntranceTriggerEnter(*player);
}
