#include "game/world/ground_filler.h"

std::vector<engine::Vector3> GroundFiller::AllHitPoints;

GroundFiller::~GroundFiller() = default;

void GroundFiller::ClearList(PlayerShipControl::CurrentMovementStatus) {
    AllHitPoints.clear();
}

void GroundFiller::Awake() {
    shipSubscription = PlayerShipControl::OnMovementStatusChanged.Subscribe(&GroundFiller::ClearList);
}

void GroundFiller::OnDestroy() {
    shipSubscription.Reset();
}
