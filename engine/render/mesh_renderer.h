#pragma once
// Draws the mesh of the MeshFilter on its object, one submesh per material slot.
#include <memory>

#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
public:
    // The filter's mesh, or null when the object has no filter or the filter no mesh.
    std::shared_ptr<Mesh> DrawnMesh() const;
    // The mesh's bounds in world space; a point at the object's position without a mesh.
    Bounds bounds() const override;
};

}  // namespace engine
