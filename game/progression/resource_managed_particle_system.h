#pragma once
// A pooled particle effect: each spawn clears what was left of the last burst and plays again.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/particle_system.h"
#include "game/progression/i_pooled_object.h"

class ResourceManagedParticleSystem : public engine::Component, public IPooledObject {
public:
    engine::Ref<engine::ParticleSystem> ps;

    ~ResourceManagedParticleSystem() override;

    void Awake() override;
    void OnObjectSpawn() override;
};
