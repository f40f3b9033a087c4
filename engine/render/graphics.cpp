/*
 * Turns draw calls into records for the render system. Each draw function checks its input, logs
 * and returns if something is wrong, then fills an InstancedDraw or ProceduralDraw and queues it,
 * so nothing is drawn inside the call itself. The indirect forms take their counts from a buffer,
 * whose type and range are checked first. Blit is the exception: it queues nothing and goes
 * straight to the active backend.
 */
#include "engine/render/graphics.h"

#include "engine/core/debug.h"
#include "engine/render/render_backend.h"
#include "engine/render/render_frame.h"
#include "engine/render/render_system.h"

namespace engine {

namespace {
// Checks that the buffer is live, was made for indirect arguments, and holds uints 32-bit values
// from the byte offset on. It looks at the range only, not at the values stored there.
bool CheckArguments(const std::shared_ptr<ComputeBuffer>& arguments, int offset, int uints,
                    const char* what) {
    if (!arguments || !arguments->IsValid() ||
        !HasFlag(arguments->type(), ComputeBufferType::IndirectArguments)) {
        Debug::LogError(std::string("Graphics.") + what +
                        ": the arguments must be a valid IndirectArguments buffer");
        return false;
    }
    // The negative test has to come before the casts: -4 as size_t plus 20 wraps to 16 and would
    // seem to fit. Five values take 20 bytes, so a 20-byte buffer accepts offset 0 only, as offset
    // 4 would need 24.
    if (offset < 0 || offset % 4 != 0 ||
        static_cast<size_t>(offset) + static_cast<size_t>(uints) * sizeof(uint32_t) >
            arguments->SizeInBytes()) {
        Debug::LogError(std::string("Graphics.") + what + ": " + std::to_string(uints) +
                        " arguments at byte " + std::to_string(offset) + " do not fit the buffer");
        return false;
    }
    return true;
}

// Gives null, with an error naming the calling function, when there is no render system; callers
// then drop the draw.
RenderSystem* System(const char* what) {
    RenderSystem* system = RenderSystem::Ensure();
    if (!system) Debug::LogError(std::string("Graphics.") + what + " needs a running runtime");
    return system;
}
}  // namespace

void Graphics::Blit(const Texture* source, RenderTexture* destination, const Material* material) {
    // Drawing to the screen is the backend's frame; only texture targets are blitted.
    if (!destination) return;
    RenderSystem::ActiveBackend().Blit(source, *destination, material);
}

void Graphics::DrawMeshInstancedIndirect(std::shared_ptr<Mesh> mesh, int submesh,
                                         std::shared_ptr<Material> material, const Bounds& bounds,
                                         std::shared_ptr<ComputeBuffer> arguments, int argumentsOffset,
                                         const MaterialPropertyBlock* properties,
                                         ShadowCastingMode castShadows, bool receiveShadows, int layer,
                                         const Camera* camera) {
    const char* what = "DrawMeshInstancedIndirect";
    if (!mesh || !material) {
        Debug::LogError("Graphics.DrawMeshInstancedIndirect: a mesh and a material are needed");
        return;
    }
    if (submesh < 0 || submesh >= mesh->subMeshCount()) {
        Debug::LogError("Graphics.DrawMeshInstancedIndirect: submesh " + std::to_string(submesh) +
                        " out of range");
        return;
    }
    // Five values, 20 bytes, must be present from the offset on. This comes before the moves
    // below, so the arguments pointer is still set when it is tested.
    if (!CheckArguments(arguments, argumentsOffset, 5, what)) return;
    RenderSystem* system = System(what);
    if (!system) return;
    InstancedDraw d;
    // The record takes over the shared pointers, so mesh, material and arguments stay alive while
    // it is queued even if the caller lets go of them. The parameters are empty after the moves
    // and must not be read again.
    d.mesh = std::move(mesh);
    d.submesh = submesh;
    d.material = std::move(material);
    d.bounds = bounds;
    d.arguments = std::move(arguments);
    // The cast cannot change the value, because CheckArguments has refused negative offsets.
    d.argumentsOffset = static_cast<uint32_t>(argumentsOffset);
    if (properties) d.block = properties->Properties();
    d.shadowCastingMode = castShadows;
    d.receiveShadows = receiveShadows;
    d.layer = layer;
    // A plain pointer: unlike the mesh and material, the camera is not kept alive by this call.
    d.onlyCamera = camera;
    system->Queue(std::move(d));
}

void Graphics::DrawProcedural(std::shared_ptr<Material> material, const Bounds& bounds, MeshTopology topology,
                              int vertexCount, int instanceCount, const Camera* camera,
                              const MaterialPropertyBlock* properties, int layer) {
    // Zero counts pass and are queued; only negative ones are refused, as the unsigned casts below
    // would turn -1 into 4294967295.
    if (!material || vertexCount < 0 || instanceCount < 0) {
        Debug::LogError("Graphics.DrawProcedural: a material and non-negative counts are needed");
        return;
    }
    RenderSystem* system = System("DrawProcedural");
    if (!system) return;
    ProceduralDraw d;
    d.material = std::move(material);
    d.bounds = bounds;
    d.topology = topology;
    d.vertexCount = static_cast<uint32_t>(vertexCount);
    d.instanceCount = static_cast<uint32_t>(instanceCount);
    if (properties) d.block = properties->Properties();
    d.layer = layer;
    d.onlyCamera = camera;
    system->Queue(std::move(d));
}

void Graphics::DrawProceduralIndirect(std::shared_ptr<Material> material, const Bounds& bounds,
                                      MeshTopology topology, std::shared_ptr<ComputeBuffer> arguments,
                                      int argumentsOffset, const Camera* camera,
                                      const MaterialPropertyBlock* properties, int layer) {
    const char* what = "DrawProceduralIndirect";
    if (!material) {
        Debug::LogError("Graphics.DrawProceduralIndirect: a material is needed");
        return;
    }
    // One value fewer than the mesh form needs: 16 bytes from the offset on.
    if (!CheckArguments(arguments, argumentsOffset, 4, what)) return;
    RenderSystem* system = System(what);
    if (!system) return;
    ProceduralDraw d;
    d.material = std::move(material);
    d.bounds = bounds;
    d.topology = topology;
    // The vertex and instance counts of the record are left at their defaults here, since this
    // form supplies a buffer instead of counts.
    d.arguments = std::move(arguments);
    d.argumentsOffset = static_cast<uint32_t>(argumentsOffset);
    if (properties) d.block = properties->Properties();
    d.layer = layer;
    d.onlyCamera = camera;
    system->Queue(std::move(d));
}

}  // namespace engine
