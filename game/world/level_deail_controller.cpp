/*
 * Looks up a level's stars and unlock flag in the preference store under keys built from
 * levelName, reading afresh on each call.
 */
#include "game/world/level_deail_controller.h"

#include "engine/prefs/player_prefs.h"

engine::RuntimeField<engine::Ref<LevelDeailController>> LevelDeailController::Instance;

LevelDeailController::~LevelDeailController() = default;

void LevelDeailController::Awake() {
    Instance = this;
}

int LevelDeailController::NumberStars() const {
    return engine::PlayerPrefs::GetInt(levelName + "_Stars", 0);
}

bool LevelDeailController::HasRanUnlockAnimation() const {
    return engine::PlayerPrefs::GetInt(levelName + "_Anim", 0) == 1;
}
