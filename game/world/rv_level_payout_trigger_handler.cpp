/*
 * Forwards a collider's entry to the bonus area that `Instance` holds at that moment; without an
 * area, or without a PlayerController on the collider's object or its parents, nothing happens.
 */
#include "game/world/rv_level_payout_trigger_handler.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "game/world/activatable_rv_level.h"
#include "game/world/player_controller.h"

RVLevelPayoutTriggerHandler::~RVLevelPayoutTriggerHandler() = default;

void RVLevelPayoutTriggerHandler::OnTriggerEnter(engine::Collider& other) {
    PlayerController* player = other.gameObject().GetComponentInParent<PlayerController>(true);
    ActivatableRVLevel* area = ActivatableRVLevel::Instance.Get();
    if (player && area) area->OnChestTriggerEnter(*player);
}
