#include "game/world/leave_island.h"

engine::Ref<LeaveIsland> LeaveIsland::Instance;

LeaveIsland::~LeaveIsland() = default;

void LeaveIsland::Awake() {
    Instance = this;
}
