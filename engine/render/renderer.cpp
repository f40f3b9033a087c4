/*
 * Keeps a renderer's material slots, its property block and its place in the list the render
 * system walks. `slots` and `owned` run in parallel and must change together.
 */
#include "engine/render/renderer.h"

#include "engine/core/game_object.h"
#include "engine/render/instance_list.h"
#include "engine/render/render_system.h"

namespace engine {

Renderer::~Renderer() {
    // Repeated here so the list cannot keep a dangling pointer.
    InstanceList<Renderer>::Remove(this);
}

void Renderer::OnEnable() {
    InstanceList<Renderer>::Add(this);
    RenderSystem::Ensure();
}

void Renderer::OnDisable() {
    InstanceList<Renderer>::Remove(this);
    visible = false;
}

std::shared_ptr<Material> Renderer::sharedMaterial() const {
    return slots.empty() ? nullptr : slots.front();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    if (slots.empty()) {
        slots.push_back(std::move(m));
        owned.push_back(false);
    } else {
        slots[0] = std::move(m);
        // The new material is shared, so the next material() call must copy it again.
        owned[0] = false;
    }
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    slots = std::move(materials);
    owned.assign(slots.size(), false);
}

// Copies a shared material on first access, so edits stay with this renderer; later calls return
// the same copy. An empty slot gets a new material.
std::shared_ptr<Material>& Renderer::OwnSlot(size_t index) {
    if (!owned[index]) {
        slots[index] = slots[index] ? Material::Instantiate(*slots[index]) : std::make_shared<Material>();
        owned[index] = true;
    }
    return slots[index];
}

Material& Renderer::material() {
    if (slots.empty()) {
        slots.push_back(nullptr);
        owned.push_back(false);
    }
    return *OwnSlot(0);
}

// Makes each slot owned; unlike material(), it adds none when empty.
const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
    for (size_t i = 0; i < slots.size(); ++i) OwnSlot(i);
    return slots;
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& b) {
    if (b.IsEmpty())
        block.reset();
    else
        block = b;
}

void Renderer::GetPropertyBlock(MaterialPropertyBlock& out) const {
    if (block)
        out = *block;
    else
        out.Clear();
}

// A zero-size box at the object's position.
Bounds Renderer::bounds() const {
    return Bounds(transform().Position(), Vec3::zero);
}

}  // namespace engine
