/*
 * Restarts the object's own particle system on each spawn.
 */
#include "game/progression/resource_managed_particle_system.h"

#include "engine/core/game_object.h"

ResourceManagedParticleSystem::~ResourceManagedParticleSystem() = default;

void ResourceManagedParticleSystem::Awake() {
    ps = engine::Ref<engine::ParticleSystem>(GetComponent<engine::ParticleSystem>());
}

void ResourceManagedParticleSystem::OnObjectSpawn() {
    // Covers a spawn that arrives before Awake has run.
    if (!ps) ps = engine::Ref<engine::ParticleSystem>(GetComponent<engine::ParticleSystem>());
    if (!ps) return;
    // Removes particles left from the previous use.
    ps->Clear();
    ps->Play();
}
