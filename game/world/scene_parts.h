// Small pieces every code-built scene needs: a named child placed under its parent, and a mesh
// drawn with the standard material.
#pragma once

#include <memory>
#include <string>

#include "engine/core/math.h"

namespace engine {
class GameObject;
class Mesh;
class MeshRenderer;
}  // namespace engine

namespace scene_parts {

engine::GameObject* Child(engine::GameObject& parent, const std::string& name,
                          const engine::Vector3& localPosition = engine::Vec3::zero);

engine::MeshRenderer* AddMesh(engine::GameObject& object, std::shared_ptr<engine::Mesh> mesh);

}  // namespace scene_parts
