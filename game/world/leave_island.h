#pragma once
// The island's leave zone. Here: where it stands, for the mower's teleport to the exit; the
// zone's trigger, the island map and the journey come with island travel.
#include "engine/core/component.h"
#include "engine/core/object.h"

class LeaveIsland : public engine::Component {
public:
    // The zone made last; never cleared by the zone itself.
    static engine::Ref<LeaveIsland> Instance;

    ~LeaveIsland() override;
    void Awake() override;
};
