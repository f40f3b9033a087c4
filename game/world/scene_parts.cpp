/*
 * Creates child objects in their parent's scene and equips objects with what they need to draw a
 * mesh.
 */
#include "game/world/scene_parts.h"

#include "engine/core/game_object.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"

namespace scene_parts {

engine::GameObject* Child(engine::GameObject& parent, const std::string& name,
                          const engine::Vector3& localPosition) {
    engine::GameObject* child = engine::GameObject::Create(name, parent.scene());
    // With false the child keeps its local values, so it follows the parent's rotation and scale.
    child->transform().SetParent(&parent.transform(), false);
    child->transform().SetLocalPosition(localPosition);
    return child;
}

engine::MeshRenderer* AddMesh(engine::GameObject& object, std::shared_ptr<engine::Mesh> mesh) {
    object.AddComponent<engine::MeshFilter>()->sharedMesh = std::move(mesh);
    auto* renderer = object.AddComponent<engine::MeshRenderer>();
    // A new material per call, so changing one object's material leaves the others alone.
    renderer->SetSharedMaterial(std::make_shared<engine::Material>("Standard"));
    return renderer;
}

}  // namespace scene_parts
