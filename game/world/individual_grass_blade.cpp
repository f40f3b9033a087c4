/*
 * CutBlade only zeroes the local z scale; Update then moves the scale towards the size saved by
 * Start, so Start must run first or the target is the default of 1.
 */
#include "game/world/individual_grass_blade.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"

IndividualGrassBlade::~IndividualGrassBlade() = default;

void IndividualGrassBlade::Start() {
    baseSize = transform().LocalScale();
}

void IndividualGrassBlade::Update() {
    const engine::Vector3 scale = transform().LocalScale();
    if (scale == baseSize) return;
    transform().SetLocalScale(engine::MoveTowards(scale, baseSize, kRegrowSpeed * engine::Time::DeltaTime()));
}

void IndividualGrassBlade::CutBlade() {
    engine::Vector3 scale = transform().LocalScale();
    scale.z = 0.f;
    transform().SetLocalScale(scale);
}
