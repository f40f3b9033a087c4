/*
 * Each Update overwrites one global shader vector, so with several instances the last wins.
 */
#include "game/world/player_move_kvr.h"

#include "engine/core/game_object.h"
#include "engine/render/shader.h"

PlayerMove_KVR::~PlayerMove_KVR() = default;

void PlayerMove_KVR::Update() {
    engine::Shader::SetGlobalVector(kPositionProperty, engine::Vector4(transform().Position(), 0.f));
}
