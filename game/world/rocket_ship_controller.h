#pragma once
// The rocket that carries the mower to an island of another environment theme: the mower
// boards, the rocket takes off behind the full-screen transition, the ship is sent back to its
// start position meanwhile (the next island spawns), and the rocket lands. Every step waits for
// its animation's event, checked once per frame; an event that never comes stops the flight at
// that step.
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/task.h"

class PlayerController;

class RocketShipController : public engine::Component {
public:
    // Authored: bool "Glass Open", triggers "Take Off" and "Landing"; its animation events call
    // the two handlers below on this object.
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::GameObject> playerVehicleTarget;  // the seat the mower jumps into

    RocketShipController();
    ~RocketShipController() override;

    engine::Task<> TakeOff(PlayerController& player);
    void OnTakeOffAnimationCompleted() { awaitingAnimationCallback = false; }
    void OnGlassAnimationCompleted() { awaitingAnimationGlassCallback = false; }

private:
    bool awaitingAnimationCallback = false;
    bool awaitingAnimationGlassCallback = false;
};
