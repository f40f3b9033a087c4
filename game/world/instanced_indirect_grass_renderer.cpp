#include "game/world/instanced_indirect_grass_renderer.h"

#include "engine/core/singleton.h"

engine::Ref<InstancedIndirectGrassRenderer> InstancedIndirectGrassRenderer::Instance;

InstancedIndirectGrassRenderer::~InstancedIndirectGrassRenderer() = default;

void InstancedIndirectGrassRenderer::OnEnable() {
    Instance = this;
}

void InstancedIndirectGrassRenderer::OnDisable() {
    engine::ReleaseSingleton(Instance, this);
}
