#pragma once
// What a renderer behind the render model must do. The render system owns the backend and
// calls it on the main thread only:
//   - Create* the first time a frame uses a resource (with its contents), Update* when the
//     resource changed since (its version moved), Destroy* once it was released or went away.
//     Ids are never reused.
//   - Dispatch when game code dispatches a compute kernel (immediately, not at frame time).
//     When RunsOnDevice says the backend runs that kernel on its GPU, the buffers bound to it
//     are created or updated first, as a frame would.
//   - Blit for Graphics::Blit (immediately).
//   - DrawFrame once per Render with the frame's snapshot.
// A backend states its abilities (SupportsInstancing, SupportsCompute); the program that
// installs it copies them into SystemInfo, which game code reads and tests may override.
#include <string_view>

#include "engine/core/math.h"
#include "engine/render/gpu_resource.h"

namespace engine {

class ComputeBuffer;
class ComputeShader;
class Material;
class Mesh;
class RenderTexture;
class Texture;
struct RenderFrame;

class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    virtual std::string_view Name() const = 0;
    virtual bool SupportsInstancing() const = 0;
    virtual bool SupportsCompute() const = 0;

    virtual void CreateMesh(const Mesh& mesh) = 0;
    virtual void UpdateMesh(const Mesh& mesh) = 0;
    virtual void DestroyMesh(ResourceId id) = 0;
    virtual void CreateTexture(const Texture& texture) = 0;
    virtual void UpdateTexture(const Texture& texture) = 0;
    virtual void DestroyTexture(ResourceId id) = 0;
    virtual void CreateBuffer(const ComputeBuffer& buffer) = 0;
    virtual void UpdateBuffer(const ComputeBuffer& buffer) = 0;
    virtual void DestroyBuffer(ResourceId id) = 0;

    virtual void Dispatch(ComputeShader& shader, int kernel, glm::uvec3 groups) = 0;
    // Whether Dispatch would run this kernel on the GPU (rather than its CPU function).
    virtual bool RunsOnDevice(const ComputeShader& /*shader*/, int /*kernel*/) const { return false; }
    // `source` null fills with the material's colour (white without a material).
    virtual void Blit(const Texture* source, RenderTexture& destination, const Material* material) = 0;
    virtual void DrawFrame(const RenderFrame& frame) = 0;
};

}  // namespace engine
