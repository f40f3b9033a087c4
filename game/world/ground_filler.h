#pragma once
// The ground painter's queue of cut spots: every cut grass block adds its position and its
// extra clear points to AllHitPoints, and the island scene's filler paints them on the ground
// where the camera does not look. The filler clears the queue at every ship status change, so
// the spots of an island that has been left are never painted on the next.
//
// Here are the queue and its clearing; the painting itself (five spots per physics step, out of
// view only) comes with the ground painter.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "game/world/player_ship_control.h"

class GroundFiller : public engine::Component {
public:
    // Ground points still to be painted, oldest first.
    static std::vector<engine::Vector3> AllHitPoints;

    // The ship-status handler: empties the queue.
    static void ClearList(PlayerShipControl::CurrentMovementStatus status);

    ~GroundFiller() override;
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Subscription shipSubscription;
};
