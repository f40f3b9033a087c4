#pragma once
// Immediate graphics calls. Draws are queued for the next Render of the frame they are made in
// (a draw asked for after Render, e.g. at the end of the frame, goes into the next one) and are
// culled against each camera by the bounds given. Blit runs at once.
#include <memory>

#include "engine/core/bounds.h"
#include "engine/core/math.h"
#include "engine/render/compute_buffer.h"
#include "engine/render/material.h"
#include "engine/render/material_property_block.h"
#include "engine/render/mesh.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"

namespace engine {

class Camera;

class Graphics {
public:
    // Copies `source` into `destination` (creating it), scaled to fit and tinted by the
    // material's _Color; with no source, fills with that colour.
    static void Blit(const Texture* source, RenderTexture* destination, const Material* material = nullptr);

    // Instances of a mesh whose count comes from `arguments`, an IndirectArguments buffer of
    // five uints at `argumentsOffset` bytes: index count per instance, instance count, start
    // index, base vertex, start instance. Refused (logged) for a missing mesh or material,
    // a bad submesh, or arguments that are not an indirect buffer holding five uints there.
    static void DrawMeshInstancedIndirect(std::shared_ptr<Mesh> mesh, int submesh,
                                          std::shared_ptr<Material> material, const Bounds& bounds,
                                          std::shared_ptr<ComputeBuffer> arguments, int argumentsOffset = 0,
                                          const MaterialPropertyBlock* properties = nullptr,
                                          ShadowCastingMode castShadows = ShadowCastingMode::On,
                                          bool receiveShadows = true, int layer = 0,
                                          const Camera* camera = nullptr);

    // Vertices the material's shader makes up itself.
    static void DrawProcedural(std::shared_ptr<Material> material, const Bounds& bounds,
                               MeshTopology topology, int vertexCount, int instanceCount = 1,
                               const Camera* camera = nullptr,
                               const MaterialPropertyBlock* properties = nullptr, int layer = 0);
    // The same with the counts in `arguments`: four uints at `argumentsOffset` bytes (vertex
    // count per instance, instance count, start vertex, start instance).
    static void DrawProceduralIndirect(std::shared_ptr<Material> material, const Bounds& bounds,
                                       MeshTopology topology, std::shared_ptr<ComputeBuffer> arguments,
                                       int argumentsOffset = 0, const Camera* camera = nullptr,
                                       const MaterialPropertyBlock* properties = nullptr, int layer = 0);
};

}  // namespace engine
