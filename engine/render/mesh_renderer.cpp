/*
 * Looks the mesh up through the object's MeshFilter on each call, so a changed filter or mesh
 * takes effect without any notification.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/core/game_object.h"

namespace engine {

std::shared_ptr<Mesh> MeshRenderer::DrawnMesh() const {
    const MeshFilter* filter = GetComponent<MeshFilter>();
    return filter ? filter->sharedMesh : nullptr;
}

Bounds MeshRenderer::bounds() const {
    std::shared_ptr<Mesh> mesh = DrawnMesh();
    if (!mesh) return Renderer::bounds();
    return mesh->bounds().Transformed(transform().LocalToWorldMatrix());
}

}  // namespace engine
